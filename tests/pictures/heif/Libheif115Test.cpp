// What libheif 1.15, and the codecs it drives, still get wrong: each is why one piece of
// src/pictures/heif/libheif-1.15/ exists. Each test runs libheif's own decoders in a process of
// their own (heif_reference_decode: the program's decoders are not registered there, and a
// hang or the codecs' printing cannot reach this process) and passes while the fault is there.
// A test that fails says the installed libheif no longer needs that piece, and what to do.
#include "HeifFixtures.h"
#include "pictures/Load.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

using namespace heiftest;

pictures::PictureResult LoadBytes(const std::string& file) {
    return pictures::LoadPictureData(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
        platform::White, pictures::PictureLimits {});
}

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file with one byte of its coded data, in the middle of its 'mdat' box, changed; the
// reader refuses it.
std::string DamagedInTheMiddle(const std::string& file) {
    const std::size_t mdat = file.find("mdat") + 4;
    std::string damaged = file;
    const std::size_t at = mdat + (file.size() - mdat) / 2;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    EXPECT_FALSE(LoadBytes(damaged).Ok()) << "the damaged file is not refused: pick another byte";
    return damaged;
}

bool SamePixels(const Decoded& a, const Decoded& b) {
    return a.Pixels.Width == b.Pixels.Width && a.Pixels.Height == b.Pixels.Height
        && a.Pixels.Values == b.Pixels.Values;
}

// HevcDecoderPlugin.cpp: libheif's own libde265 decoder, even with strict decoding, shows a
// damaged picture made up of whatever libde265 concealed, and waits for ever for a worker
// thread it could not start.
TEST(Libheif115StillNeeds, AnHevcDecoderOfItsOwn) {
    const std::string file = ReadFixture("single.heic");
    const LibheifRun damaged = RunLibheif(DamagedInTheMiddle(file), { "--decoder", "libde265", "--strict" });
    const bool showsDamage = damaged.Gave && !SamePixels(damaged.Picture, LibheifDecode(file));
    bool hangs = false;
    const char* hanging = "is not tried here"; // its shadow memory does not fit under the limit
#if !defined(__SANITIZE_ADDRESS__)
    hangs = !RunLibheif(file, { "--decoder", "libde265", "--no-thread-room" }).Ended;
    hanging = hangs ? "hangs" : "does not hang";
#endif
    std::cout << "[ note ] libheif's libde265 decoder " << (showsDamage ? "shows" : "refuses")
              << " a damaged picture; with no thread to start it " << hanging << "\n";
    EXPECT_TRUE(showsDamage || hangs)
        << "libheif's own HEVC decoder now refuses damage and does not hang: decode with decoder_id "
           "\"libde265\" and strict_decoding, delete HevcDecoderPlugin.cpp and HevcSequenceCheck.cpp, "
           "and compare bench_app_formats (ours gives a single picture libde265's worker threads)";
}

// Av1DecoderPlugin.cpp: the tiles of a grid go to libheif's first AV1 decoder, dav1d, whatever
// decoder_id says, and dav1d prints its complaints and shows what it made of damaged data.
TEST(Libheif115StillNeeds, AnAv1DecoderOfItsOwn) {
    const std::string file = ReadFixture("grid.avif");
    const LibheifRun run = RunLibheif(DamagedInTheMiddle(file), { "--decoder", "aom", "--strict" });
    const bool showsDamage = run.Gave && !SamePixels(run.Picture, LibheifDecode(file));
    std::cout << "[ note ] libheif's own decoders, asked for libaom, " << (showsDamage ? "show" : "refuse")
              << " a grid with a damaged tile and print \"" << run.Printed.substr(0, run.Printed.find('\n'))
              << "\"\n";
    EXPECT_TRUE(showsDamage || !run.Printed.empty())
        << "libheif's own AV1 decoding of a grid now refuses a damaged tile quietly: decode with "
           "decoder_id \"aom\" (or dav1d, if it is the one that refuses) and strict_decoding, and "
           "delete Av1DecoderPlugin.cpp";
}

// HeifGridCoverage.cpp: libheif 1.15 decodes a grid whose tiles do not reach its edges, and
// leaves the pixels past them as its memory held them.
TEST(Libheif115StillNeeds, TheCheckThatTilesCoverTheirGrid) {
    const CodedPicture tile = Code(PhotoLike(64, 64, 8, false), Codec::Av1);
    const std::string uncovered = WriteHeif({ tile, tile }, { Codec::Av1, 2, 1, 129, 64, {} });
    EXPECT_TRUE(RunLibheif(uncovered, { "--strict" }).Gave)
        << "libheif now refuses a grid its tiles do not cover: delete HeifGridCoverage.cpp (and "
           "check that its message is one the loader can show)";
}

// HevcSequenceCheck.cpp: libde265 prints "SPS error: ..." itself when a sequence parameter set
// breaks one of its rules. The one-bit changes of a picture's sets that the check refuses, in
// turn until libde265 prints about one, from the end, where the sizes and depths it checks lie.
TEST(Libheif115StillNeeds, TheSequenceParameterCheck) {
    const std::string file = Encode(PhotoLike(64, 48, 8, false), Codec::Hevc);
    const std::size_t hvcC = file.find("hvcC") - 4;
    std::size_t end = hvcC;
    for (int i = 0; i < 4; ++i)
        end += static_cast<std::size_t>(static_cast<unsigned char>(file[hvcC + i])) << (24 - 8 * i);
    const std::string refused = "The HEIF file is damaged: the HEVC sequence parameters are invalid.";
    int checked = 0;
    std::string printed;
    for (std::size_t at = end - 1; at >= hvcC + 8 && printed.empty(); --at)
        for (int bit = 0; bit < 8 && printed.empty(); ++bit) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            if (LoadBytes(damaged).Message != refused)
                continue;
            ++checked;
            printed = RunLibheif(damaged, { "--decoder", "libde265" }).Printed;
        }
    ASSERT_GT(checked, 0) << "no one-bit change breaks the sequence parameters' rules";
    std::cout << "[ note ] " << checked << " sets refused by the check; libde265 prints \""
              << printed.substr(0, printed.find('\n')) << "\"\n";
    EXPECT_NE(printed.find("SPS error"), std::string::npos)
        << "libde265 no longer prints about a broken sequence parameter set: delete "
           "HevcSequenceCheck.cpp";
}

} // namespace
