#include "ConvertBMPtoJPG.h"
#include "BmpBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

using testbmp::Rgb;

// Four flat 16 x 16 quadrants: flat blocks survive JPEG closely, so the colours can be
// checked with a small tolerance, and the quadrants show any flip or mirror.
Rgb Quadrants(int x, int y) {
    static constexpr Rgb Colours[4]
        = { { 220, 30, 30 }, { 30, 200, 40 }, { 40, 50, 210 }, { 250, 250, 250 } };
    // The row half picks the pair and the column half the entry in it: (20, 4) gives 0 + 1, green,
    // and (4, 20) gives 2 + 0, blue. A picture no larger than 16 x 16 is all entry 0.
    return Colours[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
}

// Returns the worst of the three channels, so one tolerance bounds each of them: 33,196,41 against
// 30,200,40 gives 4.
int MaxChannelError(const QImage& image, int x, int y, Rgb expected) {
    QRgb got = image.pixel(x, y);
    return std::max({ std::abs(qRed(got) - expected.R), std::abs(qGreen(got) - expected.G),
        std::abs(qBlue(got) - expected.B) });
}

// Files in the folder other than the ones named: a failed conversion must leave nothing.
QStringList Entries(const QString& folder) {
    // Hidden entries count, so a leftover whose name starts with a dot is seen too. QDir sorts by
    // name, and the expected lists must be written in that order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ConverterTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, which is
    // deleted with its contents afterwards.
    QTemporaryDir dir_;
    // Returns a new string, so Path(...).c_str() lasts only to the end of the full expression. A
    // pointer that is kept needs a named string behind it.
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
};

// Name ends up in the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct LayoutCase {
    const char* Name;
    testbmp::Layout Bitmap;
};

class JpegRoundTrip : public ConverterTest, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(JpegRoundTrip, DecodesToTheSameSizeAndColours) {
    // The parameter is const, so a copy takes the size. At 32 x 32 each colour fills exactly one
    // 16 x 16 quadrant.
    testbmp::Layout layout = GetParam().Bitmap;
    layout.Width = 32;
    layout.Height = 32;
    testbmp::Save(Path("in.bmp"), testbmp::Build(layout, Quadrants));

    ASSERT_EQ(ConvertBMPtoJPG(Path("in.bmp").c_str(), Path("out.jpg").c_str(), -1, 90, -1), QM_OK);

    QImage image(QString::fromStdString(Path("out.jpg")), "JPEG");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 32);
    // Sample away from the quadrant edges, where chroma subsampling blends.
    for (int y : { 4, 11, 20, 27 })
        for (int x : { 4, 11, 20, 27 })
            EXPECT_LE(MaxChannelError(image, x, y, Quadrants(x, y)), 12) << "at " << x << "," << y;
    // Comparing the whole folder also catches a working file left beside the output.
    EXPECT_EQ(Entries(dir_.path()), (QStringList { "in.bmp", "out.jpg" }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpegRoundTrip,
    ::testing::Values(LayoutCase { "Bgr24BottomUp", { 0, 0, 24, 0, 40, false, false } },
        LayoutCase { "Bgr24TopDown", { 0, 0, 24, 0, 40, true, false } },
        LayoutCase { "Bgrx32", { 0, 0, 32, 0, 40, false, false } },
        LayoutCase { "Bgrx32Bitfields", { 0, 0, 32, 3, 40, false, true } },
        LayoutCase { "Bgrx32V5Header", { 0, 0, 32, 3, 124, true, false } },
        LayoutCase { "Bgr24V4Header", { 0, 0, 24, 0, 108, false, false } }),
    [](const auto& info) { return std::string(info.param.Name); });

// None of these sides is a multiple of the 8-pixel JPEG block, and 24-bit rows of these widths
// need padding: 37 pixels take 111 bytes, stored as 112. The decoded size must be the true one,
// without padding. Colours are not compared here.
TEST_F(ConverterTest, OddSizesKeepTheirSize) {
    for (auto [w, h] : { std::pair { 1, 1 }, { 37, 23 }, { 3, 1 }, { 1, 17 } }) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        testbmp::Layout layout;
        layout.Width = w;
        layout.Height = h;
        testbmp::Save(Path("odd.bmp"), testbmp::Build(layout, [](int x, int y) {
            // The largest products, 36 * 7 = 252 and 22 * 11 = 242, still fit a byte.
            return Rgb { static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11), 128 };
        }));
        ASSERT_EQ(ConvertBMPtoJPG(Path("odd.bmp").c_str(), Path("odd.jpg").c_str(), -1, 90, -1), QM_OK);
        QImage image(QString::fromStdString(Path("odd.jpg")), "JPEG");
        EXPECT_EQ(image.size(), QSize(w, h));
    }
}

// Compares file sizes in bytes, so the picture needs enough detail for each setting to change the
// size.
TEST_F(ConverterTest, NumericArgumentsSelectTheEncoding) {
    testbmp::Layout layout;
    layout.Width = 64;
    layout.Height = 48;
    testbmp::Save(Path("in.bmp"), testbmp::Build(layout, [](int x, int y) {
        // Green wraps past 255, for example 63 * 5 = 315 becomes 59, which adds sharp steps to the
        // smooth red and blue.
        return Rgb { static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>((x ^ y) * 5),
            static_cast<std::uint8_t>(y * 5) };
    }));
    // Uses EXPECT because the ASSERT macros return void and would not compile in a lambda that
    // returns a size.
    auto convert = [&](const char* name, int subsampling, int quality, int huffman) {
        EXPECT_EQ(ConvertBMPtoJPG(Path("in.bmp").c_str(), Path(name).c_str(), subsampling, quality, huffman),
            QM_OK);
        return QFile(QString::fromStdString(Path(name))).size();
    };
    const qint64 defaults = convert("default.jpg", -1, -1, -1);
    EXPECT_EQ(convert("explicit.jpg", 2, 90, 1), defaults) << "-1 means 4:2:0, quality 90, optimised tables";
    EXPECT_GT(convert("standard.jpg", -1, 90, 0), defaults) << "standard Huffman tables are larger";
    EXPECT_LT(convert("low.jpg", -1, 10, -1), defaults);
    EXPECT_GT(convert("full.jpg", 0, 90, -1), defaults) << "4:4:4 keeps more chroma";

    convert("grey.jpg", 3, 90, -1);
    QImage grey(QString::fromStdString(Path("grey.jpg")), "JPEG");
    // A JPEG with a single component loads in this format; a colour JPEG that merely looks grey
    // would not.
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.size(), QSize(64, 48));
}

// Each row spoils one argument and keeps the others valid, so the error can come only from that
// one.
TEST_F(ConverterTest, InvalidArgumentsWriteNothing) {
    testbmp::Save(Path("in.bmp"), testbmp::Build({}, Quadrants));
    const std::string out = Path("out.jpg");
    // Kept alive for the table, which holds its c_str().
    const std::string in = Path("in.bmp");
    struct Case {
        const char* Source;
        const char* Destination;
        int Subsampling, Quality, Huffman;
    } cases[] = {
        { nullptr, out.c_str(), -1, 90, -1 },
        { in.c_str(), nullptr, -1, 90, -1 },
        { "", out.c_str(), -1, 90, -1 },
        { in.c_str(), out.c_str(), 6, 90, -1 },
        { in.c_str(), out.c_str(), -2, 90, -1 },
        { in.c_str(), out.c_str(), -1, 0, -1 },
        { in.c_str(), out.c_str(), -1, 101, -1 },
        { in.c_str(), out.c_str(), -1, 90, 2 },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The trace shows the row counted from 0: 5 is the row with quality 0.
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // The null test has to come first, because *c.Source reads the first character.
        const char* source = c.Source == nullptr ? nullptr : (*c.Source ? in.c_str() : "");
        EXPECT_EQ(
            ConvertBMPtoJPG(source, c.Destination, c.Subsampling, c.Quality, c.Huffman), QM_ERR_ARGUMENT);
    }
    EXPECT_EQ(Entries(dir_.path()), QStringList { "in.bmp" });
}

// A bitmap header with chosen fields, optionally cut short.
std::vector<std::uint8_t> Damaged(const std::function<void(std::vector<std::uint8_t>&)>& edit) {
    // All 8 x 8 pixels fall in the first quadrant. Only the header and the length matter to the
    // callers.
    testbmp::Layout layout;
    layout.Width = 8;
    layout.Height = 8;
    auto bytes = testbmp::Build(layout, Quadrants);
    edit(bytes);
    return bytes;
}

// The edits address header fields by byte offset: 10 pixel data offset, 14 header size, 18 width,
// 22 height, 26 planes, 28 bit depth, 30 compression. The expected codes also fix an order of
// checks: a width of 70000 needs more pixels than the file holds, yet must give the size error and
// not the truncation error.
TEST_F(ConverterTest, BadBitmapsGiveTheirCodeAndWriteNothing) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* Name;
        Bytes Content;
        int Expected;
    } cases[] = {
        { "empty", {}, QM_ERR_NOT_BMP },
        { "header only", Damaged([](Bytes& b) { b.resize(30); }), QM_ERR_NOT_BMP },
        { "not a bitmap", Damaged([](Bytes& b) { b[0] = 'P'; }), QM_ERR_NOT_BMP },
        { "zero width", Damaged([](Bytes& b) { testbmp::Put32(b, 18, 0); }), QM_ERR_NOT_BMP },
        { "negative width", Damaged([](Bytes& b) { testbmp::Put32(b, 18, static_cast<std::uint32_t>(-8)); }),
            QM_ERR_NOT_BMP },
        { "zero height", Damaged([](Bytes& b) { testbmp::Put32(b, 22, 0); }), QM_ERR_NOT_BMP },
        { "two planes", Damaged([](Bytes& b) { testbmp::Put16(b, 26, 2); }), QM_ERR_NOT_BMP },
        { "odd header size", Damaged([](Bytes& b) { testbmp::Put32(b, 14, 41); }), QM_ERR_NOT_BMP },
        { "pixels inside the header", Damaged([](Bytes& b) { testbmp::Put32(b, 10, 20); }), QM_ERR_NOT_BMP },
        { "bit depth 7", Damaged([](Bytes& b) { testbmp::Put16(b, 28, 7); }), QM_ERR_NOT_BMP },
        { "palette", Damaged([](Bytes& b) { testbmp::Put16(b, 28, 8); }), QM_ERR_UNSUPPORTED },
        { "run-length", Damaged([](Bytes& b) { testbmp::Put32(b, 30, 1); }), QM_ERR_UNSUPPORTED },
        { "core header", Damaged([](Bytes& b) { testbmp::Put32(b, 14, 12); }), QM_ERR_UNSUPPORTED },
        { "truncated pixels", Damaged([](Bytes& b) { b.resize(b.size() - 30); }), QM_ERR_TRUNCATED },
        { "offset past the end", Damaged([](Bytes& b) { testbmp::Put32(b, 10, 100000); }), QM_ERR_TRUNCATED },
        { "claims 60000 x 60000", Damaged([](Bytes& b) {
             // 60000 is below JPEG's limit of 65535, so the missing pixels are what must be
             // reported. At 3 bytes a pixel the claim is 10.8 GB, more than 32-bit arithmetic can
             // hold.
             testbmp::Put32(b, 18, 60000);
             testbmp::Put32(b, 22, 60000);
         }),
            QM_ERR_TRUNCATED },
        { "claims 60000 x 60000 top-down", Damaged([](Bytes& b) {
             testbmp::Put32(b, 18, 60000);
             // A negative height marks rows stored from the top; the cast stores it in two's
             // complement, as 4294907296.
             testbmp::Put32(b, 22, static_cast<std::uint32_t>(-60000));
         }),
            QM_ERR_TRUNCATED },
        { "wider than JPEG allows", Damaged([](Bytes& b) { testbmp::Put32(b, 18, 70000); }),
            QM_ERR_TOO_LARGE },
        { "most negative height", Damaged([](Bytes& b) { testbmp::Put32(b, 22, 0x80000000u); }),
            QM_ERR_TOO_LARGE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testbmp::Save(Path("bad.bmp"), c.Content);
        EXPECT_EQ(ConvertBMPtoJPG(Path("bad.bmp").c_str(), Path("out.jpg").c_str(), -1, 90, -1), c.Expected);
        // Checked in each round, so a leftover is reported under the case that made it.
        EXPECT_EQ(Entries(dir_.path()), QStringList { "bad.bmp" });
    }
}

// On Linux a folder can be opened for reading and fails only at the first read, yet it must give
// the same code as a missing file.
TEST_F(ConverterTest, UnreadableSourcesGiveOpenError) {
    QDir(dir_.path()).mkdir("folder");
    for (const char* name : { "missing.bmp", "folder" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            ConvertBMPtoJPG(Path(name).c_str(), Path("out.jpg").c_str(), -1, 90, -1), QM_ERR_OPEN_SOURCE);
    }
    EXPECT_EQ(Entries(dir_.path()), QStringList { "folder" });
}

// A write failure says why through errno: the error of the call that failed.
TEST_F(ConverterTest, UnwritableDestinationsLeaveNothingAndSayWhy) {
    testbmp::Save(Path("in.bmp"), testbmp::Build({}, Quadrants));
    QDir(dir_.path()).mkdir("folder");
    const struct {
        const char* Name;
        int Errno;
    } cases[] = { { "no-such-folder/out.jpg", ENOENT }, { "in.bmp/out.jpg", ENOTDIR }, { "folder", EISDIR } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        errno = 0;
        EXPECT_EQ(ConvertBMPtoJPG(Path("in.bmp").c_str(), Path(c.Name).c_str(), -1, 90, -1), QM_ERR_WRITE);
        EXPECT_EQ(errno, c.Errno) << std::strerror(errno);
        EXPECT_EQ(Entries(dir_.path()), (QStringList { "folder", "in.bmp" }));
        EXPECT_TRUE(QDir(QString::fromStdString(Path("folder"))).isEmpty());
    }
}

TEST_F(ConverterTest, ReadOnlyFolderLeavesNothing) {
    testbmp::Save(Path("in.bmp"), testbmp::Build({}, Quadrants));
    const QString locked = dir_.filePath("locked");
    QDir(dir_.path()).mkdir("locked");
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFile probe(locked + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    EXPECT_EQ(
        ConvertBMPtoJPG(Path("in.bmp").c_str(), (locked + "/out.jpg").toStdString().c_str(), -1, 90, -1),
        QM_ERR_WRITE);
    EXPECT_EQ(errno, EACCES) << std::strerror(errno);
    EXPECT_TRUE(QDir(locked).isEmpty());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ConverterTest, WriteFailingMidwayLeavesNoPartialFile) {
    // A file-size limit makes the JPEG write fail part of the way through, as a full disk
    // would; the old file at the destination must survive.
    testbmp::Layout layout;
    layout.Width = 256;
    layout.Height = 256;
    testbmp::Save(Path("in.bmp"), testbmp::Build(layout, [](int x, int y) {
        const unsigned v = static_cast<unsigned>(x * 2654435761u ^ y * 40503u);
        return Rgb { static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16) };
    }));
    testbmp::Save(Path("out.jpg"), { 'o', 'l', 'd' });
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 20000; // far below the noisy JPEG
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = ConvertBMPtoJPG(Path("in.bmp").c_str(), Path("out.jpg").c_str(), 0, 100, -1);
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, QM_ERR_WRITE);
    EXPECT_EQ(error, EFBIG) << std::strerror(error);
    QFile old(QString::fromStdString(Path("out.jpg")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(Entries(dir_.path()), (QStringList { "in.bmp", "out.jpg" }));
}

// The signature is right, but four bytes are too short for a header.
TEST_F(ConverterTest, FailureKeepsAnExistingDestination) {
    testbmp::Save(Path("bad.bmp"), { 'B', 'M', 0, 0 });
    testbmp::Save(Path("out.jpg"), { 'o', 'l', 'd' });
    EXPECT_EQ(ConvertBMPtoJPG(Path("bad.bmp").c_str(), Path("out.jpg").c_str(), -1, 90, -1), QM_ERR_NOT_BMP);
    QFile old(QString::fromStdString(Path("out.jpg")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(ConverterTest, SuccessReplacesAnExistingDestination) {
    testbmp::Save(Path("in.bmp"), testbmp::Build({}, Quadrants));
    testbmp::Save(Path("out.jpg"), { 'o', 'l', 'd' });
    EXPECT_EQ(ConvertBMPtoJPG(Path("in.bmp").c_str(), Path("out.jpg").c_str(), -1, 90, -1), QM_OK);
    // The old content is no JPEG, so a successful decode proves it was replaced.
    EXPECT_FALSE(QImage(QString::fromStdString(Path("out.jpg")), "JPEG").isNull());
    EXPECT_EQ(Entries(dir_.path()), (QStringList { "in.bmp", "out.jpg" }));
}

TEST_F(ConverterTest, PathsLongerThan255Characters) {
    std::string folder = dir_.path().toStdString();
    // Linux file systems commonly allow 255 bytes per name, so the length comes from nesting: each
    // level adds 61 characters, and the file names have 244.
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    std::filesystem::create_directories(folder);
    const std::string name(240, 'n');
    const std::string in = folder + "/" + name + ".bmp";
    const std::string out = folder + "/" + name + ".jpg";
    testbmp::Save(in, testbmp::Build({}, Quadrants));
    ASSERT_EQ(ConvertBMPtoJPG(in.c_str(), out.c_str(), -1, 90, -1), QM_OK);
    // 4 x 3 is the size of a default Layout.
    EXPECT_EQ(QImage(QString::fromStdString(out), "JPEG").size(), QSize(4, 3));
}

} // namespace
