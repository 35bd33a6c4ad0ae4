// Saving the result: the dialog's settings, the folder remembered, a BMP of the pane's exact
// pixels at the path exactly as chosen, a JPEG through the converter library and a private
// temporary bitmap, and a failing save that explains itself and leaves no file.
#include "AppFixture.h"

#include "ConverterLibrary.h"
#include "StandardConverter.h"
#include "pictures/Load.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace apptest {
namespace {

// Puts four bytes together with the lowest first, so header fields read the same on any host: 05
// 00 00 00 gives 5. The step through unsigned char matters because a plain char may be signed, and
// a byte such as 0xC8 would then widen with its upper bits set. Nothing checks the range, so at +
// 3 must lie inside the string; callers assert the length first.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Serves the dialog, BMP, JPG and failure suites alike; the aliases below only give the tests
// separate suite names.
class SaveFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Temporary files go to a folder of the test's own, so leftovers show.
        const char* old = std::getenv("TMPDIR");
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        // An empty optional means the variable was unset, which differs from set but empty.
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        // A fatal failure here skips the test body but not TearDown, which then puts back the
        // value just stored.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("tmp"))));
        setenv("TMPDIR", Path("tmp").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests would inherit this folder.
        // A variable that was unset is removed again, not left as an empty string.
        if (oldTmp_)
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        AppFixture::TearDown();
    }

    // A window whose result pane is 5 x 3 with a few pixels drawn.
    app::Quillmarrow_m& WithResult() {
        app::Quillmarrow_m& w = MakeWindow();
        // Five pixels make a 15-byte row in 24-bit colour, not a multiple of four, so the saved
        // file must contain row padding.
        w.P[1]->SetPaneSize(5, 3);
        w.P[1]->Cls();
        w.P[1]->SetPixel(0, 0, platform::Black);
        // The last pixel of the bottom row, with three different channel values, so swapped
        // channels or flipped rows show up.
        w.P[1]->SetPixel(4, 2, platform::Rgb(10, 200, 30));
        w.P[1]->SetPixel(2, 1, platform::Rgb(250, 5, 128));
        return w;
    }

    // The answer is queued before the click because the command asks for its path while it runs. A
    // window must already have been made, since W() is used here.
    void Save(bool jpeg, const std::string& path) {
        dialogs_.Answers.push_back(path);
        if (jpeg)
            W().F_Save_JPG_Click();
        else
            W().F_Save_BMP_Click();
    }

    QStringList TemporaryLeftovers() const {
        return QDir(QString::fromStdString(Path("tmp"))).entryList(QDir::Files);
    }

    std::optional<std::string> oldTmp_;
};

using SaveDialog = SaveFixture;

// No answer is queued, so both dialogs count as cancelled, yet their requests are still recorded
// and can be inspected.
TEST_F(SaveDialog, SettingsOfBothCommands) {
    app::Quillmarrow_m& w = MakeWindow();
    Quillmarrow_B::PutPath = "/results";
    w.F_Save_BMP_Click();
    w.F_Save_JPG_Click();
    // Fatal, because the loop below indexes both requests.
    ASSERT_EQ(dialogs_.SaveRequests.size(), 2u);
    const char* patterns[] = { "*.bmp", "*.jpg" };
    const char* descriptions[] = { "BMPﾌｧｨﾙ(*.bmp)", "JPGﾌｧｨﾙ(*.jpg)" };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const platform::FileDialogRequest& r = dialogs_.SaveRequests[i];
        EXPECT_EQ(r.Title, "ﾌｧｲﾙ名を付けて保存");
        ASSERT_EQ(r.Filters.size(), 1u);
        EXPECT_EQ(r.Filters[0].Description, descriptions[i]);
        EXPECT_EQ(r.Filters[0].Patterns, patterns[i]);
        EXPECT_EQ(r.InitialFile, patterns[i]);
        EXPECT_EQ(r.InitialDir, "/results");
        // Tested as a bit, so other flags may be set beside it.
        EXPECT_TRUE(r.Flags & platform::OFN_OVERWRITEPROMPT);
        EXPECT_EQ(r.MaxFile, 0u);
    }
    // Cancelled: nothing changes.
    EXPECT_EQ(Quillmarrow_B::PutPath, "/results");
    EXPECT_TRUE(dialogs_.Errors.empty());
}

// The first save is answered with out/first.bmp and so moves the remembered folder to out. The
// second command gets no answer, but its request already shows the folder it would open in, which
// also proves that the BMP and JPG commands share it.
TEST_F(SaveDialog, NextDialogOpensInTheFolderJustChosen) {
    WithResult();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("out"))));
    Save(false, Path("out/first.bmp"));
    W().F_Save_JPG_Click();
    ASSERT_EQ(dialogs_.SaveRequests.size(), 2u);
    EXPECT_EQ(dialogs_.SaveRequests[1].InitialDir, Path("out"));
}

using SaveBmp = SaveFixture;

TEST_F(SaveBmp, WritesTheResultPaneAs24BitBitmap) {
    app::Quillmarrow_m& w = WithResult();
    const std::string path = Path("result.bmp");
    Save(false, path);
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    const std::string bytes = ReadWholeFile(path);
    // 54 is the 14-byte file header plus the 40-byte information header; the pixels add 3 rows of
    // 16 bytes, 102 in all.
    ASSERT_EQ(bytes.size(), 54u + 3 * 16u) << "rows of 15 bytes padded to 16";
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // In a BMP header the width is at offset 18, the height at 22 and the bits per pixel at 28. A
    // positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(Le32(bytes, 18), 5u);
    EXPECT_EQ(Le32(bytes, 22), 3u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    // Bottom-up rows, blue-green-red: pixel (4, 2) is the first row's last pixel.
    EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 12]), 30);
    // Pixel 4 of the row starts at 4 * 3 = 12, so blue 30, green 200 and red 10 sit at 12, 13 and
    // 14.
    EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 13]), 200);
    EXPECT_EQ(static_cast<unsigned char>(bytes[54 + 14]), 10);
    // Loading the file back compares all 15 pixels with the pane, including those that were never
    // drawn.
    const pictures::PictureResult back = pictures::LoadPicture(path);
    ASSERT_TRUE(back.Ok());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.Image.GetPixel(x, y), w.P[1]->Point(x, y)) << x << "," << y;
    EXPECT_EQ(Quillmarrow_B::PutPath, Path(""));
}

TEST_F(SaveBmp, BareNameIsUsedExactly) {
    WithResult();
    Save(false, Path("abc"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("abc"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("abc.bmp"))));
}

// Nothing is opened or drawn first: the pane is saved at the size it has after start-up, and an
// arbitrary inner pixel must be white.
TEST_F(SaveBmp, BeforeAnyRunWritesTheBackground) {
    app::Quillmarrow_m& w = MakeWindow();
    Save(false, Path("empty.bmp"));
    const pictures::PictureResult back = pictures::LoadPicture(Path("empty.bmp"));
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.Image.Width(), w.P[1]->ScaleWidth());
    EXPECT_EQ(back.Image.GetPixel(7, 7), platform::White);
}

TEST_F(SaveBmp, ReplacesAnExistingFile) {
    WithResult();
    WriteWholeFile(Path("old.bmp"), "old content");
    Save(false, Path("old.bmp"));
    // The old text is no picture, so a successful load proves that the content was replaced.
    EXPECT_TRUE(pictures::LoadPicture(Path("old.bmp")).Ok());
}

struct FailCase {
    bool Jpeg;
    const char* Name;
};

class SaveFailure : public SaveFixture, public ::testing::WithParamInterface<FailCase> { };

TEST_P(SaveFailure, UnwritableFolderExplainsAndLeavesNothing) {
    WithResult();
    // A folder that cannot hold files (a plain file stands in its place), whoever runs this.
    WriteWholeFile(Path("notafolder"), "x");
    // The name is made a std::string first because two character pointers cannot be added. The
    // resulting path goes through a plain file, so no file can be created there.
    const std::string path = Path("notafolder/" + std::string(GetParam().Name));
    Save(GetParam().Jpeg, path);
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_NE(dialogs_.Errors[0].find(path), std::string::npos) << dialogs_.Errors[0];
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(ReadWholeFile(Path("notafolder")), "x");
    // Matters most for the JPEG case, where an intermediate bitmap must be gone after a failure
    // too.
    EXPECT_TRUE(TemporaryLeftovers().isEmpty()) << TemporaryLeftovers().join(",").toStdString();
    // The folder was remembered before the write.
    EXPECT_EQ(Quillmarrow_B::PutPath, Path("notafolder"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveFailure, ::testing::Values(FailCase { false, "out.bmp" }, FailCase { true, "out.jpg" }));

// A pane of 0 x 0 has no pixels to write, so the command must report one error and create no file.
TEST_F(SaveBmp, EmptyResultPaneIsRefusedWithAMessage) {
    app::Quillmarrow_m& w = MakeWindow();
    w.P[1]->SetPaneSize(0, 0);
    Save(false, Path("nothing.bmp"));
    EXPECT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("nothing.bmp"))));
}

using SaveJpg = SaveFixture;

TEST_F(SaveJpg, ConvertsThroughTheLibraryAndRemovesTheTemporaryBitmap) {
    app::Quillmarrow_m& w = MakeWindow();
    // Larger flat areas, so that JPEG's loss stays small.
    w.P[1]->SetPaneSize(32, 16);
    w.P[1]->Cls();
    // Blackens the left half. The edge at x = 16 falls between JPEG's 8 x 8 blocks, so little of
    // it spreads into the flat areas.
    w.P[1]->EditImage().FillRect({ 0, 0, 16, 16 }, platform::Black);
    // The drawing went straight into the pane's surface, so the pane is told which area changed.
    w.P[1]->ImageChanged(w.P[1]->Image().Bounds());
    // A user's own file named like the old fixed temporary file is never touched.
    const std::string rira = Quillmarrow_B::ProgramFolder() + "/Rira.bmp";
    // A file already present is used as it is; one is created, and later removed, only when there
    // was none.
    const bool hadRira = QFileInfo::exists(QString::fromStdString(rira));
    if (!hadRira)
        WriteWholeFile(rira, "mine");
    const std::string riraBefore = ReadWholeFile(rira);

    const std::string path = Path("result.jpg");
    Save(true, path);
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    const std::string bytes = ReadWholeFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    const pictures::PictureResult back = pictures::LoadPicture(path);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.Image.Width(), 32);
    EXPECT_EQ(back.Image.Height(), 16);
    // Both samples lie 12 pixels from the edge, and the margins of 16 and 240 allow for lossy
    // coding.
    EXPECT_LE(platform::RedOf(static_cast<platform::Color>(back.Image.GetPixel(4, 8))), 16);
    EXPECT_GE(platform::RedOf(static_cast<platform::Color>(back.Image.GetPixel(28, 8))), 240);
    EXPECT_TRUE(TemporaryLeftovers().isEmpty());
    EXPECT_EQ(ReadWholeFile(rira), riraBefore);
    if (!hadRira)
        std::remove(rira.c_str());

    // The window names the converter's defaults: its bytes are those of the -1 arguments.
    Save(false, Path("result.bmp"));
    // The BMP just saved holds the same pane, so converting it directly must give the same bytes
    // as the window's own JPEG.
    const platform::ConverterLibrary::Result reference
        = app::StandardConverter().Convert(Path("result.bmp"), Path("reference.jpg"), -1, -1, -1);
    ASSERT_TRUE(reference.Ok) << reference.Message;
    EXPECT_EQ(bytes, ReadWholeFile(Path("reference.jpg")));
}

TEST_F(SaveJpg, MissingConverterExplainsAndLeavesNothing) {
    platform::ConverterLibrary missing(std::vector<std::string> { Path("lib/libquilmarrow.so") });
    // Set before WithResult makes the window, so that the window is built with the library that
    // cannot be found.
    converter_ = &missing;
    WithResult();
    const std::string path = Path("result.jpg");
    Save(true, path);
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_NE(dialogs_.Errors[0].find(path), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_TRUE(TemporaryLeftovers().isEmpty());
    // The window belongs to the fixture and would outlive the local library, so it is destroyed
    // first.
    window_.reset();
}

} // namespace
} // namespace apptest
