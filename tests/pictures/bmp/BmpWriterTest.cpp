/*
 * Checks the 24-bit bitmap writer against the file layout, then through readers, then when writing
 * fails. The tests write a surface, usually one from Pattern, into the fixture's temporary folder
 * and look at the file raw through ReadAll, U16 and U32, or as a picture through QImage and
 * LoadPicture. Failure tests list the folder afterwards, so that a partial or temporary file
 * shows. Tests that lock a folder or lower the process's file-size limit must undo that
 * themselves, because the fixture does not.
 */
#include "pictures/BmpWriter.h"
#include "TemporaryFile.h"
#include "pictures/Load.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::Rgb;
using platform::Surface;

// Reads four bytes, lowest first, by starting at the highest: 36 00 00 00 in hexadecimal gives 54.
// The cast to an unsigned byte keeps values of 0x80 and more from being sign-extended over the
// upper bits.
std::uint32_t U32(const QByteArray& d, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(d[at + i]);
    return v;
}
// The four added zeros let U32 read its four bytes even when the field is the last thing in the
// data; the mask then drops the upper two.
std::uint32_t U16(const QByteArray& d, int at) {
    return U32(d + QByteArray(4, '\0'), at) & 0xFFFFu;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Distinct colours everywhere, so a flip, a mirror or a channel swap shows.
Surface Pattern(int width, int height) {
    // Pixel (1, 1) is 38, 55, 10. The tests compare with what the surface gives back and not with
    // this formula, which passes 255 for red from x = 7 on.
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, Rgb(x * 37 + 1, y * 53 + 2, (x * y * 7 + 3) & 0xFF));
    return s;
}

// Hidden entries are listed as well, so a leftover temporary file shows even if its name starts
// with a dot.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class BmpWrite : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with its contents when the fixture goes, so listings
    // hold only what that test made.
    QTemporaryDir dir_;
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
};

TEST_F(BmpWrite, HeaderAndRowsFollowTheBitmapLayout) {
    // Widths 1 to 4 need 1, 2, 3 and 0 bytes of padding per row; rows are packed four pixels
    // at a time, then one by one.
    for (int width : { 1, 2, 3, 4, 7, 9 }) {
        SCOPED_TRACE(width);
        const int height = 3;
        const Surface surface = Pattern(width, height);
        ASSERT_TRUE(pictures::WriteBmp24(Path("out.bmp"), surface).Ok);
        const QByteArray d = ReadAll(dir_.filePath("out.bmp"));
        // Rounds a row up to a multiple of four bytes: a width of 3 takes 9 bytes and becomes 12,
        // and a width of 4 stays at 12.
        const int stride = (width * 3 + 3) / 4 * 4;
        ASSERT_EQ(d.size(), 54 + stride * height);
        EXPECT_EQ(d.left(2), QByteArray("BM"));
        EXPECT_EQ(U32(d, 2), static_cast<std::uint32_t>(d.size()));
        EXPECT_EQ(U32(d, 10), 54u);
        EXPECT_EQ(U32(d, 14), 40u);
        EXPECT_EQ(U32(d, 18), static_cast<std::uint32_t>(width));
        EXPECT_EQ(U32(d, 22), static_cast<std::uint32_t>(height)) << "positive height: bottom-up";
        EXPECT_EQ(U16(d, 26), 1u);
        EXPECT_EQ(U16(d, 28), 24u);
        EXPECT_EQ(U32(d, 30), 0u) << "uncompressed";
        for (int y = 0; y < height; ++y) {
            // The top row is stored last. At a width of 3 and a height of 3, row 0 starts at 54 +
            // 2 * 12 = 78.
            const int row = 54 + (height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                const auto c = static_cast<platform::Color>(surface.GetPixel(x, y));
                EXPECT_EQ(static_cast<std::uint8_t>(d[row + 3 * x]), platform::BlueOf(c));
                EXPECT_EQ(static_cast<std::uint8_t>(d[row + 3 * x + 1]), platform::GreenOf(c));
                EXPECT_EQ(static_cast<std::uint8_t>(d[row + 3 * x + 2]), platform::RedOf(c));
            }
            for (int pad = width * 3; pad < stride; ++pad)
                EXPECT_EQ(d[row + pad], '\0');
        }
    }
}

// The largest picture the program opens still fits a bitmap's 32-bit size fields: 32767 x
// 32767 at 3 bytes a pixel is 3.2 GB. One pixel more on a side would need more than 4 GiB.
TEST(BmpLayout, SizeFieldsHoldTheLargestPicture) {
    const int side = pictures::MaxPictureSide;
    EXPECT_FALSE(pictures::Bmp24Refusal(side, side));
    // Held in 64 bits because the products below, about 3.2 billion, would overflow a signed
    // 32-bit int. The stride itself is 98301 bytes rounded up to 98304.
    const std::uint64_t stride = pictures::Bmp24Stride(side);
    EXPECT_EQ(stride, 98304u);
    const auto header = pictures::Bmp24Header(side, side);
    const QByteArray d(reinterpret_cast<const char*>(header.data()), static_cast<int>(header.size()));
    EXPECT_EQ(U32(d, 2), 54 + stride * side);
    EXPECT_EQ(U32(d, 18), static_cast<std::uint32_t>(side));
    EXPECT_EQ(U32(d, 22), static_cast<std::uint32_t>(side));
    EXPECT_EQ(U32(d, 34), stride * side);
    // The last row's place, which a streamed writer computes, lies within the file.
    EXPECT_LT(pictures::Bmp24HeaderBytes + (side - 1) * stride, std::uint64_t { 0xFFFFFFFF });
    // 180000 bytes a row times 30000 rows is 5.4 billion, more than a 32-bit size field holds.
    const auto refusal = pictures::Bmp24Refusal(60000, 30000);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->ErrorNumber, EFBIG);
}

TEST_F(BmpWrite, ReadsBackPixelForPixel) {
    const Surface surface = Pattern(13, 9);
    ASSERT_TRUE(pictures::WriteBmp24(Path("out.bmp"), surface).Ok);

    // Qt's reader is a second opinion: a mistake shared by our own writer and loader would cancel
    // out in the other comparison.
    QImage image(dir_.filePath("out.bmp"), "BMP");
    ASSERT_EQ(image.size(), QSize(13, 9));
    auto loaded = pictures::LoadPicture(Path("out.bmp"));
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const auto c = static_cast<platform::Color>(surface.GetPixel(x, y));
            EXPECT_EQ(image.pixel(x, y), qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)));
            EXPECT_EQ(loaded.Image.GetPixel(x, y), c);
        }
    EXPECT_EQ(Entries(dir_.path()), QStringList { "out.bmp" }) << "no temporary file left behind";
}

TEST_F(BmpWrite, ReplacesAnExistingFileKeepingItsPermissions) {
    QFile old(dir_.filePath("out.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    // A new file commonly gets 0644, so finding 0640 afterwards shows that the mode was carried
    // over from the old file.
    chmod(Path("out.bmp").c_str(), 0640);

    ASSERT_TRUE(pictures::WriteBmp24(Path("out.bmp"), Pattern(2, 2)).Ok);
    EXPECT_EQ(ReadAll(dir_.filePath("out.bmp")).left(2), QByteArray("BM"));
    struct stat info { };
    ASSERT_EQ(stat(Path("out.bmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(BmpWrite, FailuresLeaveNoFileAndSayWhy) {
    QDir(dir_.path()).mkdir("folder");
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // In turn: a folder that does not exist, a plain file used as a folder, and a target that is
    // itself a folder.
    for (const char* name : { "missing/out.bmp", "plain/out.bmp", "folder" }) {
        SCOPED_TRACE(name);
        auto result = pictures::WriteBmp24(Path(name), Pattern(3, 3));
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.ErrorNumber, 0);
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(Entries(dir_.path()), (QStringList { "folder", "plain" }));
        // The failed attempt to replace the folder must not leave anything inside it either.
        EXPECT_TRUE(QDir(dir_.filePath("folder")).isEmpty());
    }
}

TEST_F(BmpWrite, ReadOnlyFolderLeavesNoFile) {
    const QString locked = dir_.filePath("locked");
    QDir(dir_.path()).mkdir("locked");
    chmod(locked.toStdString().c_str(), 0500);
    // Some users, root among them, may write despite the mode 0500. The probe finds that out, and
    // the test is skipped because the write would succeed.
    if (QFile probe(locked + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        chmod(locked.toStdString().c_str(), 0700);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    auto result = pictures::WriteBmp24((locked + "/out.bmp").toStdString(), Pattern(3, 3));
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Message.find("ermission"), std::string::npos) << result.Message;
    EXPECT_TRUE(QDir(locked).isEmpty());
    // The folder becomes writable again for the fixture's clean-up. The checks before this are all
    // EXPECT, so a failing one does not skip it.
    chmod(locked.toStdString().c_str(), 0700);
}

TEST_F(BmpWrite, WriteFailingMidwayLeavesNoPartialFile) {
    // A file-size limit makes the write fail part of the way through, as a full disk would.
    QFile old(dir_.filePath("out.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The bitmap needs 54 + 300 * 100 = 30054 bytes, so the limit strikes partway. Only the soft
    // limit is lowered, which lets the process raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = pictures::WriteBmp24(Path("out.bmp"), Pattern(100, 100));
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // to a file could otherwise fail.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ErrorNumber, EFBIG);
    EXPECT_FALSE(result.Message.empty());
    // The old content must survive whole, so a failed write may not have touched the target.
    EXPECT_EQ(ReadAll(dir_.filePath("out.bmp")), QByteArray("old content"));
    EXPECT_EQ(Entries(dir_.path()), QStringList { "out.bmp" });
}

TEST_F(BmpWrite, EmptySurfaceIsRefused) {
    auto result = pictures::WriteBmp24(Path("out.bmp"), Surface(0, 0));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_TRUE(Entries(dir_.path()).isEmpty());
}

TEST_F(BmpWrite, PathLongerThan255Characters) {
    std::string folder = dir_.path().toStdString();
    // Each step adds 51 characters, keeping every folder name well below 255 while the whole path
    // grows to 300 or more.
    while (folder.size() < 300)
        folder += "/" + std::string(50, 'f');
    std::filesystem::create_directories(folder);
    // A name near the file system's 255-byte limit still gets its temporary file.
    const std::string path = folder + "/" + std::string(250, 'n') + ".bmp";
    // The file name is 254 bytes long, so a temporary name made by adding more than one byte to it
    // would be refused.
    ASSERT_TRUE(pictures::WriteBmp24(path, Pattern(5, 4)).Ok);
    auto loaded = pictures::LoadPicture(path);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    EXPECT_EQ(loaded.Image.Width(), 5);
}

TEST(TemporaryFileTest, CreatesAPrivateUniqueFileAndRemovesIt) {
    // Declared outside the block so that the path outlives the object that removes the file.
    std::string first;
    {
        platform::TemporaryFile a(".bmp");
        platform::TemporaryFile b(".bmp");
        ASSERT_TRUE(a.Ok()) << a.Result().Message;
        ASSERT_TRUE(b.Ok());
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(a.Path().starts_with(QDir::tempPath().toStdString() + "/"));
        EXPECT_TRUE(a.Path().ends_with(".bmp"));
        struct stat info { };
        ASSERT_EQ(stat(a.Path().c_str(), &info), 0);
        // Only the owner may read or write it, whatever the shared temporary folder allows.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // Writing the bitmap into it keeps it private.
        ASSERT_TRUE(pictures::WriteBmp24(a.Path(), Pattern(2, 2)).Ok);
        ASSERT_EQ(stat(a.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        first = a.Path();
    }
    // The file is gone when the block ends, even though the bitmap was written to its path after
    // it was created.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
}

} // namespace
