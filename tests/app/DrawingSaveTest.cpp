// The result leaving the window beyond BMP and JPEG: the PNG, SVG and PDF saves (their dialogs,
// the companion's bytes, a cancel that leaves no file, the reason of a failure), printing to a
// PDF file (the page's layout, a cancel), and the clipboard both ways.
#include "AppFixture.h"

#include "ResultPrint.h"
#include "WorkProgress.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QUrl>

#include <random>

namespace apptest {
namespace {

// The generator starts from the given seed, so the same arguments give the same picture in each
// run. The mask keeps the low 24 bits of each 32-bit number, one byte for each colour.
platform::Surface Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, random() & 0xFFFFFFu);
    return s;
}

// A photograph-like picture: smooth areas and edges.
platform::Surface Photo(int width, int height) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks of 9 by 7 pixels take the base levels 0, 90 and 180, and the product adds up
            // to 16. At (10, 8) that is 180 + 80 % 17 = 192, so the colour is (192, 136, 63). The
            // highest level, 196, still keeps all three channels within 0 to 255.
            const int level = ((x / 9 + y / 7) % 3) * 90 + (x * y) % 17;
            s.SetPixel(x, y, platform::Rgb(level, level / 2 + 40, 255 - level));
        }
    return s;
}

// Takes one picture through the window and through the companion program with equal settings, so
// that tests can compare the two outputs byte for byte.
class DrawingSave : public AppFixture {
protected:
    // A window with picture open and sketched with pattern 2 at effect index 40.
    app::Quillmarrow_m& Sketched(const platform::Surface& picture) {
        // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a
        // reference does not allow.
        EXPECT_TRUE(pictures::WriteBmp24(Path("photo.bmp"), picture).Ok);
        app::Quillmarrow_m& w = MakeWindow();
        Open(Path("photo.bmp"));
        w.hsDif->SetValue(40);
        // Opt counts from 0, so Opt[1] is the companion's pattern 2.
        w.Opt[1]->setChecked(true);
        // The click returns when the run has ended, so P[1] holds the finished result for the
        // saves that follow.
        w.cmd_Start_Click();
        EXPECT_TRUE(dialogs_.Errors.empty());
        return w;
    }
    // The companion's output for the same picture and settings.
    std::string Companion(const std::string& output) {
        QProcess process;
        // Pattern and effect repeat what Sketched sets; change them together, or the comparisons
        // fail. No format is passed: the PNG and JPEG calls differ in the output's name alone.
        process.start(QUILLMARROW_SKETCH_PROGRAM,
            { "--pattern", "2", "--effect", "40", QString::fromStdString(Path("photo.bmp")),
                QString::fromStdString(Path(output)) });
        // The file may be read only after the program has ended. The wait gives up after 60
        // seconds and then returns false.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return ReadWholeFile(Path(output));
    }
    // Hidden files count too, so a temporary file with a leading dot would be noticed. The list
    // comes sorted by name, so two of them can be compared directly.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
    // Cancels each trace or print as it begins, as its Cancel button would.
    void CancelWhenUnderWay() {
        // Needs a window to exist already. The hook stays set, so one call cancels each later
        // operation that reports its beginning.
        W().ProgressBegun = [](app::WorkProgress& progress) { progress.Cancel = true; };
    }
};

TEST_F(DrawingSave, DialogsOfTheNewSaves) {
    app::Quillmarrow_m& w = MakeWindow();
    Quillmarrow_B::PutPath = Path("");
    const struct {
        void (app::Quillmarrow_m::*Click)();
        const char* Filter;
        const char* Pattern;
        const char* Extension;
    } saves[] = {
        { &app::Quillmarrow_m::F_Save_PNG_Click, "PNGﾌｧｲﾙ(*.png)", "*.png", "png" },
        { &app::Quillmarrow_m::F_Save_SVG_Click, "SVGﾌｧｲﾙ(*.svg)", "*.svg", "svg" },
        { &app::Quillmarrow_m::F_Save_PDF_Click, "PDFﾌｧｲﾙ(*.pdf)", "*.pdf", "pdf" },
    };
    // The folder has to exist first, since a save into a missing one fails, as
    // AFailureGivesTheExactReason shows.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("chosen"))));
    for (const auto& save : saves) {
        SCOPED_TRACE(save.Pattern);
        // Read before the click, because a completed save changes PutPath.
        const std::string before = Quillmarrow_B::PutPath;
        dialogs_.Answers.push_back(Path("chosen/a.") + save.Extension);
        (w.*save.Click)();
        const platform::FileDialogRequest& request = dialogs_.SaveRequests.back();
        EXPECT_EQ(request.Title, "ﾌｧｲﾙ名を付けて保存");
        // ASSERT, because the next lines index the first filter.
        ASSERT_EQ(request.Filters.size(), 1u);
        EXPECT_EQ(request.Filters[0].Description, save.Filter);
        EXPECT_EQ(request.Filters[0].Patterns, save.Pattern);
        EXPECT_EQ(request.InitialFile, save.Pattern);
        EXPECT_EQ(request.InitialDir, before) << "the dialog starts in PutPath";
        EXPECT_EQ(request.DefaultExtension, save.Extension) << "a name typed without one gets it";
        // Tests this one bit and leaves the other flags open.
        EXPECT_EQ(request.Flags & 2u, 2u) << "asks before overwriting";
        // Just the folder matters here, so a.png serves for all three extensions.
        EXPECT_EQ(Quillmarrow_B::PutPath, Quillmarrow_B::FolderOfPath(Path("chosen/a.png")));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("chosen/a.") + save.Extension)));
        // Without this reset PutPath would already be the chosen folder in the next pass, and a
        // save that failed to update it would go unnoticed.
        Quillmarrow_B::PutPath = Path("");
    }
    EXPECT_TRUE(dialogs_.Errors.empty());
    // The BMP and JPEG saves add nothing.
    w.F_Save_BMP_Click();
    // No answer is queued for this click; the request is recorded all the same, and that is what
    // is checked.
    EXPECT_EQ(dialogs_.SaveRequests.back().DefaultExtension, "");
}

TEST_F(DrawingSave, PngAndJpegAreTheCompanionsBytes) {
    app::Quillmarrow_m& w = Sketched(Photo(97, 61));
    dialogs_.Answers.push_back(Path("window.png"));
    w.F_Save_PNG_Click();
    dialogs_.Answers.push_back(Path("window.jpg"));
    w.F_Save_JPG_Click();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
    EXPECT_TRUE(ReadWholeFile(Path("window.png")) == Companion("companion.png"));
    EXPECT_TRUE(ReadWholeFile(Path("window.jpg")) == Companion("companion.jpg"))
        << "the converter writes the bitmap's 96 dpi, as the companion does";
}

TEST_F(DrawingSave, TracedSavesAreTheCompanionsPicturesAt300Dpi) {
    app::Quillmarrow_m& w = Sketched(Photo(97, 61));
    dialogs_.Answers.push_back(Path("window.svg"));
    w.F_Save_SVG_Click();
    dialogs_.Answers.push_back(Path("window.pdf"));
    w.F_Save_PDF_Click();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    // The window's page: the pane at 300 dpi, on white, potrace's defaults.
    QProcess process;
    // Companion() passes no --dpi, so the command is written out here with the 300 that the
    // window's traced saves use.
    process.start(QUILLMARROW_SKETCH_PROGRAM,
        { "--pattern", "2", "--effect", "40", "--dpi", "300", QString::fromStdString(Path("photo.bmp")),
            QString::fromStdString(Path("c300.svg")) });
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(ReadWholeFile(Path("window.svg")) == ReadWholeFile(Path("c300.svg")));
    // The same QProcess can start again because the wait above saw the first program end.
    process.start(QUILLMARROW_SKETCH_PROGRAM,
        { "--pattern", "2", "--effect", "40", "--dpi", "300", QString::fromStdString(Path("photo.bmp")),
            QString::fromStdString(Path("c300.pdf")) });
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(ReadWholeFile(Path("window.pdf")) == ReadWholeFile(Path("c300.pdf")));
}

TEST_F(DrawingSave, ACancelledTraceOrPrintLeavesNoFile) {
    app::Quillmarrow_m& w = MakeWindow();
    ASSERT_TRUE(pictures::WriteBmp24(Path("noise.bmp"), Noise(300, 200, 5)).Ok);
    Open(Path("noise.bmp"));
    w.hsDif->SetValue(50);
    w.cmd_Start_Click();
    // Taken after the run, so the list holds noise.bmp and whatever else was there before the
    // first cancelled click.
    const QStringList before = Entries();
    CancelWhenUnderWay();
    for (void (app::Quillmarrow_m::*click)() : { &app::Quillmarrow_m::F_Save_SVG_Click,
             &app::Quillmarrow_m::F_Save_PDF_Click, &app::Quillmarrow_m::F_Print_Click }) {
        // Printing takes its target from the same queue of answers as the save dialogs, so one
        // loop serves all three.
        dialogs_.Answers.push_back(Path("cancelled.out"));
        (w.*click)();
        EXPECT_EQ(Entries(), before) << "nothing beside the target either";
        EXPECT_EQ(w.Progress(), nullptr);
    }
    EXPECT_TRUE(dialogs_.Errors.empty()) << "a cancel is the user's own: no message";
    EXPECT_FALSE(w.Working());
}

TEST_F(DrawingSave, AFailureGivesTheExactReason) {
    app::Quillmarrow_m& w = Sketched(Photo(20, 10));
    for (void (app::Quillmarrow_m::*click)() :
        { &app::Quillmarrow_m::F_Save_PNG_Click, &app::Quillmarrow_m::F_Save_SVG_Click }) {
        // The folder "missing" is not created, so the target cannot be either. One direct save and
        // one traced save must give the same text.
        dialogs_.Answers.push_back(Path("missing/out.x"));
        (w.*click)();
    }
    ASSERT_EQ(dialogs_.Errors.size(), 2u);
    for (const std::string& error : dialogs_.Errors)
        EXPECT_EQ(error,
            "ﾌｧｲﾙ名を付けて保存\n" + Path("missing/out.x")
                + "\n\nThe file could not be saved: The file cannot be created: No such file or directory.");
}

TEST_F(DrawingSave, PrintingPlacesTheDrawingAt300DpiOrFitsIt) {
    const struct {
        QSize Picture;
        QSizeF Page;
        QRectF Expected;
    } cases[] = {
        { { 300, 150 }, { 1200, 1200 }, { 450, 525, 300, 150 } }, // 300 dpi printer: its size, centred
        { { 3000, 1500 }, { 1200, 1200 }, { 0, 300, 1200, 600 } }, // larger: fitted, proportions kept
        { { 100, 400 }, { 2400, 2400 }, { 1000, 400, 400, 1600 } }, // 1200 dpi: four device pixels each
    };
    for (const auto& c : cases) {
        // Page sizes are in device pixels, and the drawing is scaled by resolution / 300. For 100
        // x 400 at 1200 dpi the factor is 4, giving 400 x 1600 with margins (2400 - 400) / 2 =
        // 1000 and (2400 - 1600) / 2 = 400. The 3000 x 1500 picture is too wide at factor 1, so it
        // shrinks by 1200 / 3000 = 0.4 to 1200 x 600, with 300 above.
        const double resolution = c.Page.width() == 2400 ? 1200 : 300;
        EXPECT_EQ(app::PrintedRect(c.Picture, c.Page, resolution), c.Expected)
            << c.Picture.width() << "x" << c.Picture.height();
    }
    app::Quillmarrow_m& w = Sketched(Photo(97, 61));
    dialogs_.Answers.push_back(Path("printed.pdf"));
    w.F_Print_Click();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_EQ(ReadWholeFile(Path("printed.pdf")).substr(0, 5), "%PDF-");
    // Checked before the second print, while exactly one request is recorded.
    EXPECT_EQ(dialogs_.PrintRequests, std::vector<std::string> { "Quillmarrow" });
    dialogs_.Answers.push_back(Path("missing/printed.pdf"));
    w.F_Print_Click();
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_EQ(dialogs_.Errors[0],
        "印刷\n" + Path("missing/printed.pdf")
            + "\n\nThe drawing could not be printed: The file cannot be created: No such file or directory.");
}

TEST_F(DrawingSave, CopyAndPasteThroughTheClipboard) {
    app::Quillmarrow_m& w = Sketched(Photo(40, 30));
    const std::string imgPath = Quillmarrow_B::ImgPath;
    w.E_Copy_Click();
    // The clipboard owns this object and may delete it when its contents change, so the checks on
    // it come before new data is set below.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    dialogs_.Answers.push_back(Path("result.png"));
    w.F_Save_PNG_Click();
    EXPECT_TRUE(copied->data("image/png").toStdString() == ReadWholeFile(Path("result.png")));
    EXPECT_TRUE(copied->hasImage()) << "Qt offers its other forms";

    // Pasted: the source pane holds the result, named by the clipboard; ImgPath stays.
    const platform::Surface result = w.P[1]->Snapshot().Pixels();
    // The result is copied out before this click, because opening a picture also affects P[1].
    w.E_Paste_Click();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_EQ(w.lbl_File->text().toStdString(), "クリップボード");
    EXPECT_EQ(Quillmarrow_B::ImgPath, imgPath);
    EXPECT_EQ(w.P[0]->accessibleName().toStdString(), "元画像：クリップボードから貼り付け");
    const platform::Surface pasted = w.P[0]->Snapshot().Pixels();
    // The width must match before the loop reads 40 columns; ASSERT in the loop then stops at the
    // first differing pixel instead of reporting up to 1200.
    ASSERT_EQ(pasted.Width(), 40);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(pasted.GetPixel(x, y), result.GetPixel(x, y)) << x << "," << y;

    // A local file's URL opens that file; text and nothing get a file's messages.
    auto* file = new QMimeData;
    file->setUrls({ QUrl::fromLocalFile(QString::fromStdString(Path("photo.bmp"))) });
    // The clipboard takes ownership of the object, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(file);
    w.E_Paste_Click();
    EXPECT_EQ(w.lbl_File->text().toStdString(), Path("photo.bmp"));
    QGuiApplication::clipboard()->setText("not a picture");
    w.E_Paste_Click();
    // An empty clipboard comes after the text, which fixes the order of the two messages checked
    // below.
    QGuiApplication::clipboard()->clear();
    w.E_Paste_Click();
    ASSERT_EQ(dialogs_.Errors.size(), 2u);
    EXPECT_EQ(dialogs_.Errors[0],
        "貼り付け\nクリップボード\n\nThe picture could not be opened: It is not a picture file of a kind "
        "that "
        "can be opened (BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIF, AVIF or JPEG XL).");
    EXPECT_EQ(dialogs_.Errors[1],
        "貼り付け\nクリップボード\n\nThe picture could not be opened: The file is empty.");
    // Still the name set by the URL paste, after two failures.
    EXPECT_EQ(w.lbl_File->text().toStdString(), Path("photo.bmp")) << "a failed paste changes nothing";
}

} // namespace
} // namespace apptest
