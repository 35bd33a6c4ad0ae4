// A picture's bytes loaded from a file, read through the source as the window reads it (the
// head, then at offsets or in order as the decoder asks), against the same bytes loaded from
// memory: the same verdict, message and pixels.
#pragma once

#include "FileBytes.h"
#include "QtReference.h"
#include "pictures/Load.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace picturetest {

inline ::testing::AssertionResult FileGivesWhatMemoryGives(
    const std::string& bytes, platform::Color background = platform::White) {
    // A name of this process's own: test programs run side by side.
    const std::string path = ::testing::TempDir() + "file-route-picture-" + std::to_string(getpid());
    test_support::WriteFileBytes(path, bytes);
    const pictures::PictureResult fromFile = pictures::LoadPicture(path, background);
    std::remove(path.c_str());
    const pictures::PictureResult fromMemory = Load(bytes, background);
    if (fromFile.Error != fromMemory.Error || fromFile.Message != fromMemory.Message)
        return ::testing::AssertionFailure()
            << "from the file: \"" << fromFile.Message << "\", from memory: \"" << fromMemory.Message << "\"";
    return SamePixels(fromFile.Image, fromMemory.Image);
}

} // namespace picturetest
