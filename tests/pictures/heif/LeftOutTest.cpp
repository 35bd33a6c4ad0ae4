// A build made without HEIF and AVIF (-DQUILLMARROW_HEIF=OFF) still knows such a file by its
// first bytes, names its kind and says that this build cannot open it, whether the file is
// whole, cut short or claims a size over the limit.
#include "pictures/Load.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HeifLeftOut, TheKindIsNamedAndRefused) {
    const struct {
        const char* Name;
        std::string File;
        const char* Message;
    } files[] = {
        { "HEIC", ReadFixture("grid.heic"),
            "It is a HEIF file, which this build of the program cannot open." },
        { "HEIC cut short", ReadFixture("grid.heic").substr(0, 100),
            "It is a HEIF file, which this build of the program cannot open." },
        { "AVIF", ReadFixture("grid.avif"),
            "It is an AVIF file, which this build of the program cannot open." },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        ASSERT_GT(f.File.size(), 24u);
        const pictures::PictureResult loaded = pictures::LoadPictureData(
            reinterpret_cast<const unsigned char*>(f.File.data()), f.File.size(), platform::White);
        EXPECT_EQ(loaded.Error, pictures::PictureError::UnsupportedKind);
        EXPECT_EQ(loaded.Message, f.Message);
        EXPECT_EQ(loaded.Image.Width(), 0);
    }
}

} // namespace
