// HEIF and AVIF files through the loader give exactly libheif's own decode of them (made with
// libheif's own decoders, in a process of their own), with deeper samples and transparency by
// the one rule; the transforms turn a picture as a viewer does; grids as phones write them
// work; damaged, truncated and oversized files are refused with their reason, and nothing of
// the codecs reaches the terminal; a decode cannot hang when no thread can start.
#include "FileBytes.h"
#include "HeifFixtures.h"
#include "pictures/Header.h"
#include "pictures/Limits.h"
#include "pictures/Load.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace heiftest;
using pictures::PictureError;
using platform::Color;
using platform::Surface;

const Color Background = platform::Rgb(30, 160, 220);

pictures::PictureResult LoadBytes(
    const std::string& file, const pictures::PictureLimits& limits = pictures::CurrentPictureLimits()) {
    return pictures::LoadPictureData(
        reinterpret_cast<const unsigned char*>(file.data()), file.size(), Background, limits);
}

std::optional<pictures::PictureHeader> HeaderOf(const std::string& file, std::string* message = nullptr) {
    return pictures::ReadPictureHeader(
        reinterpret_cast<const unsigned char*>(file.data()), file.size(), message);
}

// The surface libheif's decode should give, by the rules written out plainly: a sample of B
// bits is v * 255 / (2^B - 1) to the nearest; a pixel of alpha a (so reduced) is
// (c * a + bg * (255 - a)) / 255 to the nearest, or (c * 255 + bg * (255 - a)) / 255 for a
// premultiplied colour c, at most 255.
Surface Expected(const Decoded& decoded) {
    const Samples& s = decoded.Pixels;
    Surface out(s.Width, s.Height);
    const double max = (1 << s.Bits) - 1;
    const int bg[3]
        = { platform::RedOf(Background), platform::GreenOf(Background), platform::BlueOf(Background) };
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            double c[4] = {};
            for (int ch = 0; ch < s.Channels; ++ch)
                c[ch] = std::floor(s.At(x, y, ch) * 255.0 / max + 0.5);
            if (s.Channels == 4)
                for (int ch = 0; ch < 3; ++ch) {
                    const double v = decoded.Premultiplied ? (c[ch] * 255 + bg[ch] * (255 - c[3])) / 255
                                                           : (c[ch] * c[3] + bg[ch] * (255 - c[3])) / 255;
                    c[ch] = std::min(255.0, std::floor(v + 0.5));
                }
            out.SetPixel(
                x, y, platform::Rgb(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])));
        }
    return out;
}

void ExpectSamePixels(const Surface& got, const Surface& expected) {
    ASSERT_EQ(got.Width(), expected.Width());
    ASSERT_EQ(got.Height(), expected.Height());
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            ASSERT_EQ(got.GetPixel(x, y), expected.GetPixel(x, y)) << "pixel " << x << "," << y;
}

// A picture as phones store one: a grid of 2 x 2 tiles of 64 x 64, cropped to 120 x 100.
std::string Grid(Codec codec, const std::vector<std::string>& transforms = {}) {
    const Samples picture = PhotoLike(120, 100, 8, false, 3);
    std::vector<CodedPicture> tiles;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            tiles.push_back(Code(Crop(picture, 64 * column, 64 * row, 64, 64), codec));
    return WriteHeif(tiles, { codec, 2, 2, 120, 100, transforms });
}

std::string Single(Codec codec, const std::vector<std::string>& transforms) {
    return WriteHeif({ Code(PhotoLike(64, 48, 8, false), codec) }, { codec, 0, 0, 0, 0, transforms });
}

struct FileCase {
    const char* Name;
    std::function<std::string()> Make;
};

const FileCase DecodeCases[] = {
    { "HEIC", [] { return Encode(PhotoLike(64, 48, 8, false), Codec::Hevc); } },
    { "AVIF", [] { return Encode(PhotoLike(64, 48, 8, false), Codec::Av1); } },
    { "HEIC with alpha", [] { return Encode(PhotoLike(64, 48, 8, true), Codec::Hevc); } },
    { "AVIF with premultiplied alpha", [] { return Encode(PhotoLike(64, 48, 8, true), Codec::Av1, true); } },
    { "10-bit HEIC with alpha", [] { return Encode(PhotoLike(64, 48, 10, true), Codec::Hevc); } },
    { "12-bit AVIF", [] { return Encode(PhotoLike(64, 48, 12, false), Codec::Av1); } },
    { "HEIC grid", [] { return Grid(Codec::Hevc); } },
    { "AVIF grid", [] { return Grid(Codec::Av1); } },
    { "HEIC grid turned a quarter clockwise", [] { return Grid(Codec::Hevc, { Irot(3) }); } },
    { "HEIC turned and mirrored",
        [] {
            return Single(Codec::Hevc, { Irot(1), Imir(0) });
        } },
};

TEST(HeifDecode, GivesLibheifsOwnDecodeByTheOneRule) {
    for (const FileCase& c : DecodeCases) {
        SCOPED_TRACE(c.Name);
        const std::string file = c.Make();
        const Decoded reference = LibheifDecode(file);
        ASSERT_GT(reference.Pixels.Width, 0);
        const auto header = HeaderOf(file);
        ASSERT_TRUE(header);
        // libheif turns the picture itself: the header gives the size as shown.
        EXPECT_EQ(header->Width, reference.Pixels.Width);
        EXPECT_EQ(header->Height, reference.Pixels.Height);
        EXPECT_EQ(header->Orientation, 1);
        EXPECT_FALSE(header->Streams);
        const auto loaded = LoadBytes(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        ExpectSamePixels(loaded.Image, Expected(reference));
    }
}

// The transforms apply as the standard says, whoever decodes: the turned file shows the plain
// one's pixels moved (irot: quarter turns anticlockwise; imir 0: top and bottom exchanged,
// 1: left and right), in the order the properties come.
TEST(HeifDecode, TransformsTurnThePictureAsAViewerDoes) {
    const CodedPicture coded = Code(PhotoLike(64, 48, 8, false, 9), Codec::Av1);
    const auto plain = LoadBytes(WriteHeif({ coded }, { Codec::Av1, 0, 0, 0, 0, {} }));
    ASSERT_TRUE(plain.Ok()) << plain.Message;
    const Surface& p = plain.Image;
    const int w = p.Width();
    const int h = p.Height();
    using From = std::function<std::int64_t(int x, int y)>;
    const struct {
        const char* Name;
        std::vector<std::string> Transforms;
        bool Turned;
        From Source;
    } cases[] = {
        { "irot 90", { Irot(1) }, true, [&](int x, int y) { return p.GetPixel(w - 1 - y, x); } },
        { "irot 180", { Irot(2) }, false, [&](int x, int y) { return p.GetPixel(w - 1 - x, h - 1 - y); } },
        { "irot 270", { Irot(3) }, true, [&](int x, int y) { return p.GetPixel(y, h - 1 - x); } },
        { "imir 0", { Imir(0) }, false, [&](int x, int y) { return p.GetPixel(x, h - 1 - y); } },
        { "imir 1", { Imir(1) }, false, [&](int x, int y) { return p.GetPixel(w - 1 - x, y); } },
        { "irot 90 then imir 0", { Irot(1), Imir(0) }, true, [&](int x, int y) { return p.GetPixel(y, x); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto turned = LoadBytes(WriteHeif({ coded }, { Codec::Av1, 0, 0, 0, 0, c.Transforms }));
        ASSERT_TRUE(turned.Ok()) << turned.Message;
        ASSERT_EQ(turned.Image.Width(), c.Turned ? h : w);
        ASSERT_EQ(turned.Image.Height(), c.Turned ? w : h);
        for (int y = 0; y < turned.Image.Height(); ++y)
            for (int x = 0; x < turned.Image.Width(); ++x)
                ASSERT_EQ(turned.Image.GetPixel(x, y), c.Source(x, y)) << x << "," << y;
    }
}

std::uint32_t ReadBe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The offset of the first byte of the file's 'mdat' payload.
std::size_t MdatStart(const std::string& file) {
    return file.find("mdat") + 4;
}

void ExpectRefused(const std::string& file, const std::string& message) {
    const auto loaded = LoadBytes(file);
    EXPECT_EQ(loaded.Error, PictureError::Damaged);
    EXPECT_EQ(loaded.Image.Width(), 0);
    if (!message.empty())
        EXPECT_EQ(loaded.Message, message);
    else
        EXPECT_FALSE(loaded.Message.empty());
}

// A file cut short anywhere is refused, never shown with made-up pixels; cut in its picture
// data, it is said to end early.
TEST(HeifRefusal, TruncatedFilesEndEarly) {
    const struct {
        const char* Name;
        std::string File;
        const char* Kind;
    } files[] = {
        { "HEIC", Encode(PhotoLike(64, 48, 8, true), Codec::Hevc), "HEIF" },
        { "AVIF", Encode(PhotoLike(64, 48, 8, false), Codec::Av1), "AVIF" },
        { "HEIC grid", Grid(Codec::Hevc), "HEIF" },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        ASSERT_TRUE(LoadBytes(f.File).Ok());
        const std::string endsEarly
            = std::string("The ") + f.Kind + " file is incomplete or damaged: its data ends early.";
        for (std::size_t size = 24; size < f.File.size(); size += 7) { // past the kind's brands
            SCOPED_TRACE(size);
            ExpectRefused(f.File.substr(0, size), size > MdatStart(f.File) ? endsEarly : "");
        }
    }
}

// Damaged coded data, parameter sets included, is refused with the codec's reason, which never
// reaches the terminal itself; neither does anything else the codecs say.
TEST(HeifRefusal, DamagedDataIsRefusedQuietly) {
    const struct {
        const char* Name;
        std::string File;
        const char* Configuration;
        const char* Lead;
    } files[] = {
        { "HEIC", Encode(PhotoLike(64, 48, 8, false), Codec::Hevc), "hvcC", "The HEIF file is damaged: " },
        { "AVIF", Encode(PhotoLike(64, 48, 8, false), Codec::Av1), "av1C", "The AVIF file is damaged: " },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        // Every third byte from the codec's configuration on, in turn, set to another value.
        int refused = 0;
        int tried = 0;
        testing::internal::CaptureStderr();
        for (std::size_t at = f.File.find(f.Configuration) + 4; at < f.File.size(); at += 3, ++tried) {
            std::string damaged = f.File;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
            const auto loaded = LoadBytes(damaged);
            if (loaded.Ok())
                continue;
            ++refused;
            if (loaded.Error == PictureError::TooLarge)
                continue; // a size that grew past the limit
            EXPECT_EQ(loaded.Error, PictureError::Damaged);
            EXPECT_EQ(loaded.Message.substr(0, std::string(f.Lead).size()), f.Lead) << loaded.Message;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::cout << "[ note ] " << f.Name << ": " << refused << " of " << tried
                  << " damaged files refused\n";
        EXPECT_GT(refused, tried / 2);
    }
}

// Every bit of an HEVC picture's parameter sets flipped in turn: libde265 prints complaints of
// its own about some of the sets that come out; none may reach the terminal.
TEST(HeifRefusal, DamagedParameterSetsAreRefusedQuietly) {
    const std::string file = Encode(PhotoLike(64, 48, 8, false), Codec::Hevc);
    const std::size_t hvcC = file.find("hvcC") - 4;
    const std::size_t end = hvcC + ReadBe32(file, hvcC);
    testing::internal::CaptureStderr();
    for (std::size_t at = hvcC + 8; at < end; ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            const auto loaded = LoadBytes(damaged);
            EXPECT_TRUE(loaded.Ok() || !loaded.Message.empty());
        }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A grid whose tiles do not reach its edges, or differ in size, would leave pixels unset
// (libheif 1.15 decodes it all the same): it is refused.
TEST(HeifRefusal, GridsMustBeCoveredByTheirTiles) {
    const CodedPicture tile = Code(PhotoLike(64, 64, 8, false), Codec::Av1);
    const CodedPicture small = Code(PhotoLike(32, 32, 8, false), Codec::Av1);
    const struct {
        const char* Name;
        std::string File;
        const char* Message;
    } files[] = {
        { "short of the right edge", WriteHeif({ tile, tile }, { Codec::Av1, 2, 1, 129, 64, {} }),
            "The AVIF file is damaged: the tiles of its grid do not cover the picture." },
        { "short of the bottom edge", WriteHeif({ tile }, { Codec::Av1, 1, 1, 64, 65, {} }),
            "The AVIF file is damaged: the tiles of its grid do not cover the picture." },
        { "tiles of two sizes", WriteHeif({ tile, small }, { Codec::Av1, 2, 1, 96, 32, {} }),
            "The AVIF file is damaged: the tiles of its grid differ in size." },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        ExpectRefused(f.File, f.Message);
    }
    // Exactly covered, the same tiles open.
    EXPECT_TRUE(LoadBytes(WriteHeif({ tile, tile }, { Codec::Av1, 2, 1, 128, 64, {} })).Ok());
}

// A header claiming more than 32767 on a side is refused from the header, with the claim.
TEST(HeifRefusal, HugeClaimsAreRefusedFromTheHeader) {
    const CodedPicture coded = Code(PhotoLike(64, 48, 8, false), Codec::Hevc);
    const struct {
        const char* Name;
        std::string File;
    } files[] = {
        { "picture", WriteHeif({ ClaimingSize(coded, 60000, 60000) }, { Codec::Hevc, 0, 0, 0, 0, {} }) },
        { "grid", WriteHeif({ coded }, { Codec::Hevc, 1, 1, 60000, 60000, {} }) },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const auto header = HeaderOf(f.File);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Width, 60000);
        EXPECT_EQ(header->Height, 60000);
        const auto loaded = LoadBytes(f.File);
        EXPECT_EQ(loaded.Error, PictureError::TooLarge);
        EXPECT_EQ(
            loaded.Message, "The picture is 60000 x 60000 pixels; at most 32767 on a side can be opened.");
    }
}

// The memory a picture takes is counted from its header, libheif's own buffers included, and
// checked before anything is decoded.
TEST(HeifRefusal, TooLittleMemoryIsRefusedFromTheHeader) {
    for (Codec codec : { Codec::Hevc, Codec::Av1 }) {
        const std::string file = Grid(codec);
        const auto header = HeaderOf(file);
        ASSERT_TRUE(header);
        pictures::PictureFootprint footprint;
        footprint.Width = header->Width;
        footprint.Height = header->Height;
        footprint.FileBytes = file.size();
        footprint.DecoderBytes = header->DecoderBytes;
        // libheif's planes of R, G and B at least, besides the surface.
        EXPECT_GE(header->DecoderBytes, 3u * 120 * 100);
        pictures::PictureLimits tight;
        tight.AvailableBytes = pictures::PeakBytes(footprint) - 1;
        EXPECT_EQ(LoadBytes(file, tight).Error, PictureError::OutOfMemory);
        tight.AvailableBytes = pictures::PeakBytes(footprint);
        EXPECT_TRUE(LoadBytes(file, tight).Ok());
    }
}

void ExpectSameResult(const pictures::PictureResult& got, const pictures::PictureResult& expected) {
    EXPECT_EQ(got.Error, expected.Error);
    EXPECT_EQ(got.Message, expected.Message);
    ExpectSamePixels(got.Image, expected.Image);
}

// A file read where it lies (libheif reading through the source at the offsets it asks for)
// gives what its bytes in memory give: the same picture, or the same refusal.
TEST(HeifSource, AFileGivesWhatItsBytesInMemoryGive) {
    const std::string grid = Grid(Codec::Hevc);
    const std::string avif = Encode(PhotoLike(64, 48, 8, true), Codec::Av1);
    const CodedPicture tile = Code(PhotoLike(64, 64, 8, false), Codec::Av1);
    std::string damaged = grid;
    damaged[MdatStart(grid) + 300] = static_cast<char>(damaged[MdatStart(grid) + 300] ^ 0x5A);
    const struct {
        const char* Name;
        std::string File;
    } files[] = {
        { "HEIC grid", grid },
        { "AVIF with alpha", avif },
        { "grid cut in its meta box", grid.substr(0, MdatStart(grid) / 2) },
        { "grid cut in its tiles", grid.substr(0, (MdatStart(grid) + grid.size()) / 2) },
        { "AVIF cut before its alpha", avif.substr(0, avif.size() - 10) },
        { "grid with a damaged tile", damaged },
        { "grid short of its edge", WriteHeif({ tile, tile }, { Codec::Av1, 2, 1, 129, 64, {} }) },
        { "grid claiming 60000 x 60000", WriteHeif({ tile }, { Codec::Av1, 1, 1, 60000, 60000, {} }) },
        { "grid of a tile claiming 60000 x 60000",
            WriteHeif({ ClaimingSize(tile, 60000, 60000) }, { Codec::Av1, 1, 1, 64, 64, {} }) },
    };
    QTemporaryDir folder;
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = folder.filePath("picture").toStdString();
        test_support::WriteFileBytes(path, f.File);
        ExpectSameResult(pictures::LoadPicture(path, Background), LoadBytes(f.File));
    }
}

// The rows read a band at a time, in bands of any height, are the whole picture's rows.
TEST(HeifSource, RowsReadInBandsAreTheWholePicturesRows) {
    for (const std::string& file : { Grid(Codec::Av1), Encode(PhotoLike(64, 48, 10, true), Codec::Hevc) }) {
        const pictures::PictureResult whole = LoadBytes(file);
        ASSERT_TRUE(whole.Ok()) << whole.Message;
        pictures::Source source
            = pictures::Source::FromMemory(reinterpret_cast<const unsigned char*>(file.data()), file.size());
        pictures::PictureResult failure;
        const auto reader = pictures::PictureReader::Open(source, Background, {}, failure);
        ASSERT_TRUE(reader) << failure.Message;
        const int width = reader->Width();
        Surface read(width, reader->Height());
        int band = 1;
        for (int y = 0; y < reader->Height(); y += band++) {
            std::vector<std::vector<std::uint32_t>> rows(
                static_cast<std::size_t>(band), std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
            std::vector<std::uint32_t*> pointers;
            for (auto& row : rows)
                pointers.push_back(row.data());
            const int got = reader->ReadRows(pointers.data(), band);
            ASSERT_EQ(got, std::min(band, reader->Height() - y));
            for (int i = 0; i < got; ++i)
                std::copy(
                    rows[i].begin(), rows[i].end(), read.Bits() + static_cast<std::size_t>(y + i) * width);
        }
        EXPECT_EQ(reader->ReadRows(nullptr, 1), 0);
        EXPECT_TRUE(reader->Finish());
        ExpectSamePixels(read, whole.Image);
    }
}

#if !defined(__SANITIZE_ADDRESS__) // its shadow memory does not fit under an address-space limit
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint64_t Sum(const Surface& s) {
    return std::accumulate(
        s.Bits(), s.Bits() + static_cast<std::size_t>(s.Width()) * s.Height(), std::uint64_t { 0 });
}

// In a child process with no room left for another thread's stack: whether a thread could
// start there, and the picture's pixel sum and message.
std::string LoadWithoutThreads(const std::string& file) {
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(30); // a hang ends here
        std::ifstream self("/proc/self/status");
        for (std::string line; std::getline(self, line);)
            if (line.rfind("VmSize:", 0) == 0) {
                const rlim_t room = (std::stoull(line.substr(7)) << 10) + (4 << 20);
                const struct rlimit limit { room, room };
                ::setrlimit(RLIMIT_AS, &limit);
            }
        bool started = true;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            started = false;
        }
        const auto loaded = LoadBytes(file, pictures::PictureLimits {}); // no memory estimate
        const std::string report = std::string(started ? "a thread started" : "no thread") + ", "
            + std::to_string(loaded.Ok() ? Sum(loaded.Image) : 0) + loaded.Message;
        (void)!::write(ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "the decode hung or crashed";
    return report;
}

// With no room for another thread's stack, a grid and a single HEVC picture written for
// parallel decoding still decode, in the calling thread, to the same pixels (libde265 waits
// for ever for a worker thread that never started, and libheif throws when it cannot start
// its own). The children run before any decode here, so that no stack of a finished thread is
// left over to be used again.
TEST(HeifThreads, NoThreadToStartIsNoHang) {
    const char* names[] = { "grid.heic", "grid.avif", "single.heic" };
    constexpr int count = 3;
    std::string files[count];
    std::string reports[count];
    for (int i = 0; i < count; ++i)
        files[i] = ReadFixture(names[i]);
    for (int i = 0; i < count; ++i)
        reports[i] = LoadWithoutThreads(files[i]);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(names[i]);
        if (reports[i].rfind("a thread started", 0) == 0)
            GTEST_SKIP() << "a stack left over from an earlier test let a thread start; run this test alone";
        const auto loaded = LoadBytes(files[i]);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_EQ(reports[i], "no thread, " + std::to_string(Sum(loaded.Image)));
    }
}
#endif

} // namespace
