/*
 * Exercises the run-time loading of the JPEG converter library and the results its conversions
 * bring back. One group of tests shares a single ConverterLibrary pointed at the build tree and
 * converts real bitmaps written to temporary folders. The other group constructs its own
 * ConverterLibrary with a chosen candidate list, to see which files are accepted, which are
 * refused and what LoadError then says. Load tries the candidates, and Convert reports a failed
 * load through the same result it uses for a failed conversion.
 */
#include "ConverterLibrary.h"
#include "BmpBuilder.h"
#include "FileResult.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using platform::ConverterLibrary;

// The converter built in this tree, as the window finds it when it runs from the tree.
ConverterLibrary& BuiltConverter() {
    // Constructed on the first call and then kept for the whole process, so the tests that use it
    // share one loaded library and can run in any order.
    static ConverterLibrary library(
        ConverterLibrary::StandardCandidatePaths(QUILLMARROW_CONVERTER_BUILD_DIR));
    return library;
}

TEST(ConverterLoading, StandardPlacesAreAbsoluteAndInOrder) {
    const auto paths = ConverterLibrary::StandardCandidatePaths();
    // Guards the paths[1] access below.
    ASSERT_GE(paths.size(), 2u);
    for (const auto& path : paths) {
        EXPECT_EQ(path.front(), '/') << path;
        EXPECT_TRUE(path.ends_with("/libquilmarrow.so")) << path;
    }
    // The ".." stays in the path as written, so the comparison is with the unresolved text.
    EXPECT_TRUE(paths[1].ends_with("/../lib/quillmarrow/libquilmarrow.so")) << paths[1];
}

TEST(ConverterLoading, BuildTreeLibraryConvertsASurface) {
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("in.bmp").toStdString();
    const std::string jpg = dir.filePath("out.jpg").toStdString();
    testbmp::Layout layout;
    layout.Width = 20;
    layout.Height = 10;
    // The left half is black and the right half white, with the edge at column 10.
    testbmp::Save(bmp, testbmp::Build(layout, [](int x, int) {
        return x < 10 ? testbmp::Rgb { 0, 0, 0 } : testbmp::Rgb { 255, 255, 255 };
    }));

    ConverterLibrary& library = BuiltConverter();
    ASSERT_TRUE(library.Load()) << library.LoadError();
    EXPECT_FALSE(library.LoadedPath().empty());
    auto result = library.Convert(bmp, jpg, -1, 90, -1);
    ASSERT_TRUE(result.Ok) << result.Message;
    QImage image(QString::fromStdString(jpg), "JPEG");
    ASSERT_EQ(image.size(), QSize(20, 10));
    // JPEG is lossy, so the greys are held to bounds and not to exact values. Columns 3 and 16 lie
    // in 8-pixel blocks (0 to 7 and 16 to 23) that do not contain the edge at column 10, which
    // keeps its ringing away from them.
    EXPECT_LT(qGray(image.pixel(3, 5)), 16);
    EXPECT_GT(qGray(image.pixel(16, 5)), 240);
}

TEST(ConverterLoading, ConverterFailureComesBackWithItsReason) {
    QTemporaryDir dir;
    ConverterLibrary& library = BuiltConverter();
    auto result = library.Convert(
        dir.filePath("missing.bmp").toStdString(), dir.filePath("out.jpg").toStdString(), -1, 90, -1);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Code, -2);
    EXPECT_FALSE(result.Message.empty());
    // A failed conversion must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg")));
}

// A JPEG file that cannot be written comes back with the system's reason, worded as a file's
// failure is (FileFailure), which is what the window's BMP save shows too.
TEST(ConverterLoading, WriteFailureComesBackWithTheSystemsReason) {
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("in.bmp").toStdString();
    // The bitmap has to be readable, or the conversion would fail on its input before reaching the
    // write that is tested here.
    testbmp::Save(bmp, testbmp::Build({}, [](int, int) { return testbmp::Rgb { 1, 2, 3 }; }));
    ConverterLibrary& library = BuiltConverter();
    auto result = library.Convert(bmp, dir.filePath("no-such-folder/out.jpg").toStdString(), -1, 90, -1);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Code, -8);
    EXPECT_EQ(result.ErrorNumber, ENOENT);
    EXPECT_EQ(result.Message, "The JPEG file cannot be written: No such file or directory.");
    EXPECT_EQ(result.Message, platform::FileFailure(ENOENT, "The JPEG file cannot be written").Message);
    // Without a reason (a converter that leaves errno alone) the general sentence stays.
    EXPECT_EQ(ConverterLibrary::DescribeResult(-8, 0), ConverterLibrary::DescribeResult(-8));
    // The general sentence has to suggest a cause itself, since no error number is there to supply
    // one.
    EXPECT_NE(ConverterLibrary::DescribeResult(-8).find("disk is full"), std::string::npos);
}

TEST(ConverterLoading, MissingLibraryIsAClearErrorEveryTime) {
    QTemporaryDir dir;
    // The only candidate lies in a fresh, empty folder, so a converter installed on the machine
    // cannot make this load succeed.
    ConverterLibrary library({ dir.filePath("libquilmarrow.so").toStdString() });
    EXPECT_FALSE(library.Load());
    EXPECT_NE(library.LoadError().find("libquilmarrow.so"), std::string::npos) << library.LoadError();
    auto result = library.Convert("a.bmp", "b.jpg", -1, 90, -1);
    EXPECT_FALSE(result.Ok);
    // Convert hands on the load error unchanged, so a caller that never calls Load still learns
    // why nothing was converted.
    EXPECT_EQ(result.Message, library.LoadError());
}

// A failed Load must not be remembered as final: the same object looks at its candidates again on
// the next call.
TEST(ConverterLoading, LibraryInstalledAfterAFailureIsFound) {
    QTemporaryDir dir;
    const QString path = dir.filePath("libquilmarrow.so");
    ConverterLibrary library({ path.toStdString() });
    EXPECT_FALSE(library.Load());
    ConverterLibrary& built = BuiltConverter();
    ASSERT_TRUE(built.Load()) << built.LoadError();
    // The copy goes to the very path that has just failed, so the second Load differs from the
    // first only in what is on disk.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(built.LoadedPath()), path));
    EXPECT_TRUE(library.Load()) << library.LoadError();
    EXPECT_EQ(library.LoadedPath(), path.toStdString());
}

TEST(ConverterLoading, LibraryWithoutTheFunctionIsRefused) {
    // Any shared library lacking ConvertBMPtoJPG will do; the C library is always there.
    ConverterLibrary library({ "/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6" });
    EXPECT_FALSE(library.Load());
    // Naming the function tells a library that was opened but lacks it from one that was not
    // found.
    EXPECT_NE(library.LoadError().find("ConvertBMPtoJPG"), std::string::npos) << library.LoadError();
}

// "./" counts as relative too: it would depend on whatever folder the process happens to run in.
TEST(ConverterLoading, RelativeAndBareNamesAreNeverTried) {
    // A bare name would let the loader search LD_LIBRARY_PATH and the system folders.
    ConverterLibrary library({ "libquilmarrow.so", "./libquilmarrow.so", "libm.so.6" });
    EXPECT_FALSE(library.Load());
}

TEST(ConverterLoading, DescribesEveryResultCode) {
    // Code 0 is included, so success has a text as well.
    for (int code = -8; code <= 0; ++code) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(ConverterLibrary::DescribeResult(code).empty());
    }
    // An unknown code keeps its number in the text, so that it can still be reported.
    EXPECT_NE(ConverterLibrary::DescribeResult(-99).find("-99"), std::string::npos);
}

} // namespace
