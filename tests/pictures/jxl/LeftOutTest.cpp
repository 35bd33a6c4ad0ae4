// A build made without JPEG XL (-DQUILLMARROW_JXL=OFF) still knows such a file by its first
// bytes, as a bare codestream or in its container, names its kind and says that this build
// cannot open it.
#include "pictures/Load.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JxlLeftOut, TheKindIsNamedAndRefused) {
    const std::string files[] = {
        std::string("\xFF\x0A\xFC\x52\x07\x7E\xA9\x13", 8), // a codestream's size header
        std::string("\0\0\0\x0CJXL \r\n\x87\n", 12), // the container's signature box
    };
    for (const std::string& file : files) {
        const pictures::PictureResult loaded = pictures::LoadPictureData(
            reinterpret_cast<const unsigned char*>(file.data()), file.size(), platform::White);
        EXPECT_EQ(loaded.Error, pictures::PictureError::UnsupportedKind);
        EXPECT_EQ(loaded.Message, "It is a JPEG XL file, which this build of the program cannot open.");
        EXPECT_EQ(loaded.Image.Width(), 0);
    }
}

} // namespace
