// Writes the small HEIF and AVIF files kept in the source tree, with HeifFixtures (libheif's
// encoders, and grids and transforms assembled box by box):
//
//   make_heif_fixtures SOURCE_ROOT
//
// tests/data/pictures/grid.heic, grid.avif: 2 x 2 tiles of 64 x 64 cropped to 120 x 100, as
//     phones store pictures (the window's, the companion's and the thread tests use them);
// tests/data/pictures/single.heic: one HEVC picture of 200 x 200, in rows of coding blocks that
//     can be decoded in parallel, as x265 writes them (the thread test uses it);
// fuzz/corpus/heif/: seeds of the heif fuzz target, one for each kind of file the reader takes;
// fuzz/corpus/picture-huge/claims-60000.heic: a picture whose header claims 60000 x 60000.
//
// The encoders are not bound to give the same bytes on every run, so regenerated files may
// differ; the tests need only their kinds.
#include "HeifFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using namespace heiftest;

std::string Root;

void Save(const std::string& path, const std::string& bytes) {
    ASSERT_FALSE(bytes.empty()) << path;
    std::ofstream out(Root + "/" + path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string Grid(Codec codec, const std::vector<std::string>& transforms = {}) {
    const Samples picture = PhotoLike(120, 100, 8, false, 3);
    std::vector<CodedPicture> tiles;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            tiles.push_back(Code(Crop(picture, 64 * column, 64 * row, 64, 64), codec));
    return WriteHeif(tiles, { codec, 2, 2, 120, 100, transforms });
}

TEST(Fixtures, Write) {
    ASSERT_FALSE(Root.empty()) << "usage: make_heif_fixtures SOURCE_ROOT";
    Save("tests/data/pictures/grid.heic", Grid(Codec::Hevc));
    Save("tests/data/pictures/grid.avif", Grid(Codec::Av1));
    Save("tests/data/pictures/single.heic", Encode(PhotoLike(200, 200, 8, false, 5), Codec::Hevc));

    const Samples small = PhotoLike(32, 24, 8, false);
    Save("fuzz/corpus/heif/single.heic", Encode(small, Codec::Hevc));
    Save("fuzz/corpus/heif/single.avif", Encode(small, Codec::Av1));
    Save("fuzz/corpus/heif/alpha.heic", Encode(PhotoLike(32, 24, 8, true), Codec::Hevc));
    Save("fuzz/corpus/heif/premultiplied.avif", Encode(PhotoLike(32, 24, 8, true), Codec::Av1, true));
    Save("fuzz/corpus/heif/deep10.heic", Encode(PhotoLike(32, 24, 10, false), Codec::Hevc));
    Save("fuzz/corpus/heif/deep12.avif", Encode(PhotoLike(32, 24, 12, true), Codec::Av1));
    Save("fuzz/corpus/heif/grid-turned.heic", Grid(Codec::Hevc, { Irot(3) }));
    Save("fuzz/corpus/heif/turned-mirrored.avif",
        WriteHeif({ Code(small, Codec::Av1) }, { Codec::Av1, 0, 0, 0, 0, { Irot(1), Imir(1) } }));
    Save("fuzz/corpus/picture-huge/claims-60000.heic",
        WriteHeif({ ClaimingSize(Code(small, Codec::Hevc), 60000, 60000) }, { Codec::Hevc, 0, 0, 0, 0, {} }));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2)
        Root = argv[1];
    return RUN_ALL_TESTS();
}
