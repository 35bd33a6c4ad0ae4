// Start-up: the control tree with its captions, places and states; the viewports laid out
// from the client size; the effect index from the settings; the settings written on close.
#include "AppFixture.h"

#include "FormWidgets.h"
#include "QtTranslation.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>

namespace apptest {
namespace {

// The position is relative to the widget's parent, so the expected rectangles below are in the
// parent's coordinates.
QRect Geometry(const QWidget* w) {
    return w->geometry();
}

using StartupLayout = AppFixture;

// At 15 twips to the pixel, 520 twips are 34.67 pixels, and 800 - 34.67 = 765.33 gives the height
// of 765. The menu bar takes its share from that height, which is why the client height is checked
// as a difference.
TEST_F(StartupLayout, ClientAreaIsTheWindowBelowTheMenu) {
    app::Quillmarrow_m& w = MakeWindow(1016);
    EXPECT_EQ(w.Client()->width(), 1016);
    EXPECT_EQ(w.width(), 1016);
    // 800 pixels of screen less 520 twips, rounded.
    EXPECT_EQ(w.height(), 765);
    EXPECT_EQ(w.Client()->y(), w.menuBar()->height());
    EXPECT_EQ(w.Client()->height(), 765 - w.menuBar()->height());
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the user cannot resize the window";
}

// Two equal panes share the client width less 24 pixels, 8 each at the left edge, between them and
// at the right: (1016 - 24) / 2 = 496. RightMargin is what remains beside the second pane.
struct WidthCase {
    int ClientWidth;
    int PaneWidth;
    int RightMargin;
};

class StartupWidths : public AppFixture, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(StartupWidths, ViewportsAndStripFollowTheClientWidth) {
    const WidthCase c = GetParam();
    app::Quillmarrow_m& w = MakeWindow(c.ClientWidth);
    // Taken from the window because the menu bar's height depends on the style and font.
    const int ch = w.Client()->height();
    const int pw = c.PaneWidth;

    // The top at 68 and the height of ch - 80 leave 12 pixels free at the bottom. The second frame
    // starts at 8 + pw + 8.
    EXPECT_EQ(Geometry(w.Pic_Base[0]), QRect(8, 68, pw, ch - 80));
    EXPECT_EQ(Geometry(w.Pic_Base[1]), QRect(pw + 16, 68, pw, ch - 80));
    EXPECT_EQ(c.ClientWidth - (w.Pic_Base[1]->x() + w.Pic_Base[1]->width()), c.RightMargin);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int fh = ch - 80;
        // The 20 pixels are 16 for a bar and 4 for the borders on two sides. Both bars stop where
        // the 16 x 16 corner button begins; for pw = 496 the vertical bar and the button stand at
        // x = 476.
        EXPECT_EQ(Geometry(w.VScrollbar[i].Host), QRect(pw - 20, 0, 16, fh - 20));
        EXPECT_EQ(Geometry(w.HScrollbar[i].Host), QRect(0, fh - 20, pw - 20, 16));
        EXPECT_EQ(Geometry(w.Cmd_D[i]), QRect(pw - 20, fh - 20, 16, 16));
        // isHidden reports a widget's own hidden state, whereas isVisible would also depend on
        // whether its parents are shown.
        EXPECT_TRUE(w.VScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.HScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.Cmd_D[i]->isHidden());
        EXPECT_FALSE(w.Cmd_D[i]->isEnabled());
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
        EXPECT_TRUE(w.P[i]->isHidden());
        // The pane sits in the frame's inner area, inside the 2-pixel border.
        EXPECT_EQ(w.P[i]->mapTo(w.Pic_Base[i], QPoint(0, 0)), QPoint(2, 2));
    }

    // The strip's left edge stays at 512 while its width follows the pane. The two line up with
    // the right viewport when pw is 496, since 496 + 16 = 512.
    EXPECT_EQ(Geometry(w.Pic_B), QRect(512, 8, pw, 61));
    EXPECT_EQ(Geometry(w.Shape), QRect(0, 2, pw, 51));
    EXPECT_EQ(Geometry(w.lblPercent), QRect(77, 24, 57, 17));
    // These are anchored to the strip's right end: the end button stops 8 pixels before it, the
    // clear button 4 before the end button (pw - 142 + 65 = pw - 77), and the progress bar 4
    // before the clear button (136 + pw - 282 = pw - 146).
    EXPECT_EQ(Geometry(w.cmd_End.Host), QRect(pw - 73, 16, 65, 29));
    EXPECT_EQ(Geometry(w.cmd_Clear.Host), QRect(pw - 142, 16, 65, 29));
    EXPECT_EQ(Geometry(w.GradientProgressBar1.Host), QRect(136, 20, pw - 282, 21));
}

// The odd width shows the rounding: (1015 - 24) / 2 = 495.5 is cut to 495, and the spare pixel
// widens the right margin to 9.
INSTANTIATE_TEST_SUITE_P(ClientWidths, StartupWidths,
    ::testing::Values(WidthCase { 1015, 495, 9 }, WidthCase { 1016, 496, 8 }, WidthCase { 1280, 628, 8 }));

TEST_F(StartupLayout, NarrowScreenKeepsTheProgressBarDesignWidth) {
    // w = 138: the bar's width would be 138 - 282 < 0, which the control refuses.
    app::Quillmarrow_m& w = MakeWindow(300);
    // (300 - 24) / 2 = 138, so the panes still follow the narrow client.
    EXPECT_EQ(w.Pic_Base[0]->width(), 138);
    // The bar keeps its earlier width instead of taking -144, and the end button is still moved
    // afterwards, to 65.
    EXPECT_EQ(w.GradientProgressBar1.Host->width(), 141);
    EXPECT_EQ(w.cmd_End.Host->x(), 138 - 73);
}

// An empty Text is a real expectation, that the control shows nothing; only a null pointer skips
// the comparison. Enabled and Shown are the widget's own states at start-up.
struct ControlCase {
    const char* Name;
    QRect Geometry;
    const char* Text; // nullptr: no text to check
    bool Enabled;
    bool Shown;
};

// The window is 1016 wide, so the pane width is 496; the entries written as 496 less something are
// those that follow the client width.
TEST_F(StartupLayout, EveryControlHasItsPlaceCaptionAndState) {
    app::Quillmarrow_m& w = MakeWindow(1016);
    const ControlCase cases[] = {
        { "Frame(0)", { 8, 4, 233, 57 }, "表示画像の縮小", true, true },
        { "VS_Stretch", { 12, 20, 69, 17 }, nullptr, false, true },
        { "lbl_Stretch", { 12, 40, 70, 13 }, "100％", true, true },
        { "cmd_Stretch", { 176, 20, 49, 29 }, "縮小", false, true },
        { "Frame(1)", { 244, 4, 93, 57 }, "効果指数", true, true },
        { "hsDif", { 12, 20, 69, 17 }, nullptr, false, true },
        { "lblDif", { 12, 40, 69, 13 }, "10", true, true },
        { "Frame(2)", { 340, 4, 165, 57 }, "ｽｹｯﾁﾊﾟﾀｰﾝ", true, true },
        { "Opt(0)", { 12, 16, 69, 17 }, "ﾊﾟﾀｰﾝ①", false, true },
        { "Opt(1)", { 12, 36, 69, 17 }, "ﾊﾟﾀｰﾝ②", false, true },
        { "cmd_Start", { 84, 20, 73, 29 }, "ｽﾀｰﾄ", false, true },
        { "cmd_Can", { 8, 16, 65, 29 }, "中止", false, true },
        { "lblPercent", { 77, 24, 57, 17 }, "", true, true },
        { "GradientProgressBar1", { 136, 20, 496 - 282, 21 }, nullptr, true, false },
        { "cmd_Clear", { 496 - 142, 16, 65, 29 }, "ｸﾘｱ", false, true },
        { "cmd_End", { 496 - 73, 16, 65, 29 }, "終了", true, true },
        { "Pic_Orgn", { 584, 224, 93, 85 }, nullptr, true, false },
        { "Image1", { 572, 120, 32, 32 }, nullptr, true, true },
        { "Image2", { 572, 164, 32, 32 }, nullptr, true, true },
        { "lbl_File", { 8, 356, 289, 17 }, "", true, false },
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The search goes by object name through all levels, so renaming a control's object breaks
        // this test even if its member stays the same.
        auto* widget = w.findChild<QWidget*>(c.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.Geometry);
        EXPECT_EQ(!widget->isHidden(), c.Shown);
        if (c.Text) {
            // The caption's source depends on the kind of control. The custom buttons keep theirs
            // in the control object, so their host widgets are recognised by pointer. A widget
            // that matches no branch leaves the text empty and fails against a non-empty caption.
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* frame = dynamic_cast<app::GroupFrame*>(widget))
                text = QString::fromStdString(frame->Caption());
            else if (auto* option = qobject_cast<QRadioButton*>(widget))
                text = option->text();
            else if (widget == w.cmd_Stretch.Host)
                text = QString::fromStdString(w.cmd_Stretch->Caption());
            else if (widget == w.cmd_Start.Host)
                text = QString::fromStdString(w.cmd_Start->Caption());
            else if (widget == w.cmd_Can.Host)
                text = QString::fromStdString(w.cmd_Can->Caption());
            else if (widget == w.cmd_Clear.Host)
                text = QString::fromStdString(w.cmd_Clear->Caption());
            else if (widget == w.cmd_End.Host)
                text = QString::fromStdString(w.cmd_End->Caption());
            EXPECT_EQ(text.toStdString(), c.Text);
        }
    }
    // The custom controls' own enabled state.
    EXPECT_FALSE(w.VS_Stretch->Enabled());
    // Checked apart from the host widgets above, because the control object reports an enabled
    // state of its own.
    EXPECT_FALSE(w.hsDif->Enabled());
    EXPECT_FALSE(w.cmd_Stretch->Enabled());
    EXPECT_FALSE(w.cmd_Start->Enabled());
    EXPECT_FALSE(w.cmd_Can->Enabled());
    EXPECT_FALSE(w.cmd_Clear->Enabled());
    EXPECT_TRUE(w.cmd_End->Enabled());
    EXPECT_TRUE(w.Opt[0]->isChecked());
    EXPECT_FALSE(w.Opt[1]->isChecked());
    // Agrees with the label's 100％ in the table above.
    EXPECT_EQ(w.VS_Stretch->Value(), 100);
    EXPECT_EQ(w.VS_Stretch->Min(), 10);
    EXPECT_EQ(w.VS_Stretch->Max(), 100);
    EXPECT_EQ(w.VS_Stretch->Style(), 1);
    // Orientation 1 belongs to the wide bars, such as this one of 69 x 17, whatever its name
    // suggests; the upright VScrollbar below has 0.
    EXPECT_EQ(w.VS_Stretch->Orientation(), 1);
    EXPECT_EQ(w.hsDif->Min(), 1);
    // These limits are what the stored effect index is clamped to.
    EXPECT_EQ(w.hsDif->Max(), 111);
    EXPECT_EQ(w.HScrollbar[0]->Style(), 2);
    EXPECT_EQ(w.VScrollbar[1]->Orientation(), 0);
    EXPECT_EQ(w.GradientProgressBar1->BorderStyle(), 5);
    EXPECT_EQ(w.cmd_End->Font(), platform::JapaneseUiFont());
    EXPECT_TRUE(w.lbl_Size_S->text().isEmpty());
}

TEST_F(StartupLayout, WindowAndMenu) {
    app::Quillmarrow_m& w = MakeWindow();
    EXPECT_EQ(w.windowTitle().toStdString(), "Quillmarrow");
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.Client()->palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(w.F_File->title().toStdString(), "ﾌｧｲﾙ");
    // The first four entries as they always were, then a separator and the entries of our own;
    // only those show a key.
    const QList<QAction*> entries = w.F_File->actions();
    // A "-" stands for a separator, whose text is not compared.
    const char* const captions[] = { "開く...", "-", "名前を付けて保存(BMP)...", "名前を付けて保存(JPG)...",
        "-", "名前を付けて保存(PNG)...", "名前を付けて保存(SVG)...", "名前を付けて保存(PDF)...", "印刷..." };
    // Fatal, because the loop uses each index for both lists.
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(std::size(captions)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(captions[i]);
        if (std::string(captions[i]) == "-")
            EXPECT_TRUE(entries[i]->isSeparator());
        else
            EXPECT_EQ(entries[i]->text().toStdString(), captions[i]);
        EXPECT_TRUE(entries[i]->isEnabled());
        // Of the nine entries only the last, at index 8, may have a shortcut; it is the printing
        // entry checked next.
        EXPECT_EQ(entries[i]->shortcut().isEmpty(), i < 8);
    }
    EXPECT_EQ(w.F_Print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // 編集 right after ﾌｧｲﾙ.
    const QList<QAction*> menus = w.menuBar()->actions();
    // At least two, so further menus may follow without breaking the test.
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[0], w.F_File->menuAction());
    EXPECT_EQ(menus[1], w.E_Edit->menuAction());
    EXPECT_EQ(w.E_Edit->title().toStdString(), "編集");
    const QList<QAction*> edit = w.E_Edit->actions();
    ASSERT_EQ(edit.size(), 2);
    EXPECT_EQ(edit[0]->text().toStdString(), "コピー");
    EXPECT_EQ(edit[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(edit[1]->text().toStdString(), "貼り付け");
    EXPECT_EQ(edit[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(w.lblDif->font().family().toStdString(), "IPAPGothic");
    // The panes start with the pointing hand.
    EXPECT_EQ(w.P[0]->cursor().hotSpot(), QPoint(12, 1));
}

TEST_F(StartupLayout, QtDialogsSpeakJapanese) {
    QTranslator translator;
    ASSERT_TRUE(app::InstallQtJapaneseTranslation(translator));
    // The text is fetched while the translator is installed, and the translator is removed before
    // the comparison, so the tests that follow run without it.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(cancel.toStdString(), "キャンセル");
}

// The effect index from the settings file, clamped by its scroll bar.
struct DifCase {
    // Numbers are given with a leading blank, the form in which closing the window writes them, as
    // in "Dif= 42".
    const char* Stored; // nullptr: no settings file
    int Shown;
};

class StartupEffectIndex : public AppFixture, public ::testing::WithParamInterface<DifCase> { };

TEST_P(StartupEffectIndex, ScrollBarAndLabelShowTheClampedValue) {
    // The file must exist before the window is made, since the index is read during start-up.
    if (GetParam().Stored)
        WriteWholeFile(SettingsFile(), std::string("[Section]\nDif=") + GetParam().Stored + "\n");
    app::Quillmarrow_m& w = MakeWindow();
    EXPECT_EQ(w.hsDif->Value(), GetParam().Shown);
    EXPECT_EQ(w.lblDif->text().toInt(), GetParam().Shown);
    // Compared as text as well, because toInt ignores surrounding blanks and would accept " 57".
    EXPECT_EQ(w.lblDif->text(), QString::number(GetParam().Shown)) << "no leading blank";
}

// No file gives the default of 10. Values below the range end at 1 and those above at 111, while
// 57 passes unchanged. Text that is no number gives 1, not the default.
INSTANTIATE_TEST_SUITE_P(Stored, StartupEffectIndex,
    ::testing::Values(DifCase { nullptr, 10 }, DifCase { " 0", 1 }, DifCase { " -7", 1 },
        DifCase { " 200", 111 }, DifCase { " 57", 57 }, DifCase { "x", 1 }));

using Shutdown = AppFixture;

TEST_F(Shutdown, CloseBoxWritesAllThreeKeys) {
    app::Quillmarrow_m& w = MakeWindow();
    Quillmarrow_B::ImgPath = "/pictures/in";
    Quillmarrow_B::PutPath = "/pictures/out";
    // The bar starts disabled, as no picture is open.
    w.hsDif->SetEnabled(true);
    w.hsDif->SetValue(42);
    w.show();
    w.close();
    EXPECT_TRUE(w.Unloaded());
    EXPECT_EQ(
        ReadWholeFile(SettingsFile()), "[Section]\nIMG_PATH=/pictures/in\nDif= 42\nPUT_PATH=/pictures/out\n");
    // The close box writes the settings and unloads the window but does not call the program's end
    // function.
    EXPECT_EQ(endCalls_, 0);
}

TEST_F(Shutdown, EndButtonWritesTheKeysOnceAndEndsTheProgram) {
    app::Quillmarrow_m& w = MakeWindow();
    Quillmarrow_B::ImgPath = "/a";
    Quillmarrow_B::PutPath = "/b";
    // A window never shown already counts as hidden, so without this the isHidden check below
    // would prove nothing.
    w.show();
    w.cmd_End_Click();
    EXPECT_EQ(endCalls_, 1);
    EXPECT_TRUE(w.isHidden());
    // Dif is 10 because there was no settings file and the bar was not moved.
    EXPECT_EQ(ReadWholeFile(SettingsFile()), "[Section]\nIMG_PATH=/a\nDif= 10\nPUT_PATH=/b\n");
    // Settings are written once only: a later change is not saved.
    Quillmarrow_B::ImgPath = "/changed";
    w.close();
    EXPECT_EQ(ReadWholeFile(SettingsFile()), "[Section]\nIMG_PATH=/a\nDif= 10\nPUT_PATH=/b\n");
}

TEST_F(Shutdown, UnwritableSettingsFileStillCloses) {
    // The options are filled in by hand so that the settings path can point into a folder that was
    // never created.
    app::Quillmarrow_m_Options options;
    options.Dialogs = &dialogs_;
    options.SettingsFile = Path("no-such-folder/Quilmarrow.ini");
    // Counts the call instead of ending the process, which would take the test run with it.
    options.EndProgram = [this] { ++endCalls_; };
    window_ = std::make_unique<app::Quillmarrow_m>(std::move(options));
    // Loading is a separate step after construction and must come before the end command.
    window_->Form_Load();
    window_->cmd_End_Click();
    EXPECT_EQ(endCalls_, 1);
    // The failed write stays silent: the program still ends, and no message holds it up.
    EXPECT_TRUE(dialogs_.Errors.empty());
}

} // namespace
} // namespace apptest
