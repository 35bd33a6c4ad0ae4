// The view's zoom in the window: the 表示 menu and its keys, both viewports at one zoom over the
// same part of the picture, the scroll bars following the shown size, Ctrl and the wheel around
// the pointer, a drag at any zoom; the panes' pixels, a run's sketch and a save untouched, the
// run shown zoomed as it is drawn; 100 % for every new picture and the view at 100 % exactly
// as without a zoom; nothing of it in the settings.
#include "AppFixture.h"

#include "FormWidgets.h"
#include "ZoomedPixels.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <random>

namespace apptest {
namespace {

class WindowZoom : public AppFixture {
protected:
    // A loaded window, shown and active, with a width x height picture of noise opened.
    app::Quillmarrow_m& Opened(int width, int height) {
        loadPicture_ = [width, height](const std::string&) {
            pictures::PictureResult result;
            result.Image.ResizeUnfilled(width, height);
            std::mt19937 random(static_cast<unsigned>(width * 31 + height));
            for (int i = 0; i < width * height; ++i)
                result.Image.Bits()[i] = random() & 0xFFFFFF;
            return result;
        };
        app::Quillmarrow_m& w = MakeWindow();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        Open(Path("picture.jpg"));
        EXPECT_TRUE(dialogs_.Errors.empty());
        return w;
    }

    static int Room(const app::Quillmarrow_m& w, bool horizontal) {
        const QWidget* frame = w.Pic_Base[0];
        return (horizontal ? frame->width() : frame->height()) - 2 * app::SunkenPictureBox::Border;
    }

    // What the user sees of both viewports.
    static std::array<QImage, 2> Viewports(app::Quillmarrow_m& w) {
        for (int i = 0; i < 2; ++i)
            w.P[i]->FlushRepaint();
        return { w.Pic_Base[0]->grab().toImage(), w.Pic_Base[1]->grab().toImage() };
    }

    // The view both sides show of their pane, as the pane's pixels at the pane's zoom.
    static QImage ZoomedView(const app::PicturePane& pane) {
        const app::ZoomMapping m { pane.ScaleWidth(), pane.ScaleHeight(), pane.ShownWidth(),
            pane.ShownHeight() };
        QImage view(m.ShownWidth, m.ShownHeight, QImage::Format_RGB32);
        app::RenderZoomed(pane.Image(), m, { 0, 0, m.ShownWidth, m.ShownHeight }, view, {});
        return view;
    }

    // What the pane shows once what changed is made (on the view's own thread, shown when done).
    static QImage Shown(app::PicturePane& pane) {
        pane.FlushRepaint();
        pane.SettleView();
        return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Both sides show one zoom, one offset, the same bars.
    static void ExpectSidesAlike(const app::Quillmarrow_m& w) {
        EXPECT_EQ(w.P[0]->Zoom(), w.ViewZoomFactor());
        EXPECT_EQ(w.P[1]->Zoom(), w.ViewZoomFactor());
        EXPECT_EQ(w.P[0]->geometry(), w.P[1]->geometry());
        for (auto bars : { &app::Quillmarrow_m::HScrollbar, &app::Quillmarrow_m::VScrollbar }) {
            const auto& side = w.*bars;
            EXPECT_EQ(side[0].Host->isHidden(), side[1].Host->isHidden());
            EXPECT_EQ(side[0]->Max(), side[1]->Max());
            EXPECT_EQ(side[0]->Value(), side[1]->Value());
        }
    }

    // The picture pixel (fractions of its sides) at viewport point (x, y).
    static std::pair<double, double> PictureAt(const app::Quillmarrow_m& w, double x, double y) {
        const app::PicturePane& p = *w.P[0];
        return { (x - p.x()) / p.ShownWidth(), (y - p.y()) / p.ShownHeight() };
    }
};

TEST_F(WindowZoom, TheViewMenuComesLastWithItsFourEntriesAndKeys) {
    app::Quillmarrow_m& w = MakeWindow();
    const QList<QAction*> menus = w.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0], w.F_File->menuAction());
    EXPECT_EQ(menus[1], w.E_Edit->menuAction());
    EXPECT_EQ(menus[2], w.V_View->menuAction());
    EXPECT_EQ(w.V_View->title().toStdString(), "表示");
    const QList<QAction*> entries = w.V_View->actions();
    ASSERT_EQ(entries.size(), 4);
    const char* const captions[] = { "全体を表示", "実際のサイズ", "表示を拡大", "表示を縮小" };
    const char* const keys[] = { "Ctrl+0", "Ctrl+1", "Ctrl++", "Ctrl+-" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i]->text().toStdString(), captions[i]);
        EXPECT_EQ(entries[i]->shortcut().toString().toStdString(), keys[i]);
    }
    EXPECT_EQ(w.F_File->actions()[3], w.F_Save_JPG) << "the file menu keeps its first entries";
}

TEST_F(WindowZoom, KeysStepFitAndGiveBackActualSize) {
    app::Quillmarrow_m& w = Opened(4032, 3024);
    struct Press {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double Zoom;
    };
    // (Ctrl with Shift and =, as + is typed on many keyboards, is the desktop's to map to Ctrl and
    // +; the end-to-end test presses it.)
    const Press presses[] = { { Qt::Key_Plus, Qt::ControlModifier, 1.25 },
        { Qt::Key_Equal, Qt::ControlModifier, 1.5625 }, { Qt::Key_Minus, Qt::ControlModifier, 1.25 },
        { Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.5625 },
        { Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1.25 },
        { Qt::Key_1, Qt::ControlModifier, 1.0 }, { Qt::Key_Minus, Qt::ControlModifier, 0.8 } };
    for (const Press& p : presses) {
        QTest::keyClick(&w, p.Key, p.Modifiers);
        EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), p.Zoom)
            << QKeySequence(p.Key | p.Modifiers).toString().toStdString();
    }
    QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
    EXPECT_LT(w.ViewZoomFactor(), 0.2);
    EXPECT_EQ(w.P[0]->ShownWidth(), Room(w, true)) << "the wider side fills its room";
}

// Done when: after 全体を表示 a 4032 x 3024 photograph is whole in the left viewport and its
// sketch whole in the right one; after 実際のサイズ the view is back, pixel for pixel.
TEST_F(WindowZoom, FitShowsBothSidesWholeAndActualSizeGivesBackTheViewExactly) {
    app::Quillmarrow_m& w = Opened(4032, 3024);
    w.hsDif->SetValue(25);
    w.cmd_Start_Click();
    const std::array<QImage, 2> before = Viewports(w);
    const platform::Surface picture = w.P[0]->Image();
    const platform::Surface sketch = w.P[1]->Image();

    w.V_Fit_Click();
    ExpectSidesAlike(w);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(w.P[i]->ShownWidth(), Room(w, true));
        EXPECT_LE(w.P[i]->ShownHeight(), Room(w, false));
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
        EXPECT_TRUE(w.HScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.VScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.Cmd_D[i]->isHidden());
        EXPECT_EQ(w.P[i]->ScaleWidth(), 4032) << "the pane keeps its pixels";
        EXPECT_EQ(Shown(*w.P[i]), ZoomedView(*w.P[i])) << "the whole picture, area-averaged";
    }
    EXPECT_EQ(w.P[0]->Image().Bits()[12345], picture.Bits()[12345]);

    w.V_ActualSize_Click();
    EXPECT_EQ(w.ViewZoomFactor(), 1.0);
    const std::array<QImage, 2> after = Viewports(w);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(std::memcmp(w.P[1]->Image().Bits(), sketch.Bits(), 4032u * 3024u * 4u), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w.HScrollbar[i].Host->isHidden());
        EXPECT_EQ(w.HScrollbar[i]->Max(), 4032 - w.Pic_Base[i]->width() + 16);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 0);
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
    }
}

TEST_F(WindowZoom, StepsKeepTheMiddleOfTheViewAndTheBarsFollowTheShownSize) {
    app::Quillmarrow_m& w = Opened(2000, 1500);
    w.HScrollbar[0]->SetValue(300);
    w.VScrollbar[1]->SetValue(200);
    const double midX = Room(w, true) / 2.0;
    const double midY = Room(w, false) / 2.0;
    const auto before = PictureAt(w, midX, midY);
    for (auto step : { &app::Quillmarrow_m::V_ZoomIn_Click, &app::Quillmarrow_m::V_ZoomIn_Click,
             &app::Quillmarrow_m::V_ZoomOut_Click, &app::Quillmarrow_m::V_ZoomOut_Click,
             &app::Quillmarrow_m::V_ZoomOut_Click }) {
        (w.*step)();
        SCOPED_TRACE(w.ViewZoomFactor());
        ExpectSidesAlike(w);
        const auto now = PictureAt(w, midX, midY);
        EXPECT_NEAR(now.first * 2000, before.first * 2000, 1.0);
        EXPECT_NEAR(now.second * 1500, before.second * 1500, 1.0);
        for (int i = 0; i < 2; ++i) {
            const int shownWidth = w.P[i]->ShownWidth();
            const int frame = w.Pic_Base[i]->width();
            EXPECT_EQ(w.HScrollbar[i].Host->isHidden(), shownWidth <= frame);
            if (shownWidth > frame) {
                EXPECT_EQ(w.HScrollbar[i]->Max(),
                    shownWidth - frame + (w.P[i]->ShownHeight() > w.Pic_Base[i]->height() ? 16 : 0));
            }
            EXPECT_EQ(w.P[i]->x(), -w.HScrollbar[i]->Value());
        }
    }
    EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), 0.8);
}

TEST_F(WindowZoom, CtrlAndTheWheelZoomAroundThePointer) {
    app::Quillmarrow_m& w = Opened(3000, 2500);
    w.HScrollbar[1]->SetValue(500);
    w.VScrollbar[1]->SetValue(400);
    const QPoint at(123, 234); // in the result pane's viewport
    auto turn = [&](int delta) {
        const QPointF local = w.P[1]->mapFrom(w.Pic_Base[1]->Inner(), at);
        QWheelEvent wheel(local, w.P[1]->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.P[1], &wheel);
    };
    const auto before = PictureAt(w, at.x(), at.y());
    turn(120);
    EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), 1.25);
    turn(240);
    EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), 1.25 * 1.25 * 1.25);
    for (int i = 0; i < 4; ++i)
        turn(-30); // a fine wheel's parts make one notch
    EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), 1.25 * 1.25);
    ExpectSidesAlike(w);
    const auto after = PictureAt(w, at.x(), at.y());
    EXPECT_NEAR(after.first * 3000, before.first * 3000, 1.0);
    EXPECT_NEAR(after.second * 2500, before.second * 2500, 1.0);
}

TEST_F(WindowZoom, ADragPansAtAnyZoomFarPastSixteenBits) {
    app::Quillmarrow_m& w = Opened(6000, 900);
    w.ZoomView(8.0);
    ASSERT_GT(w.HScrollbar[0]->Max(), 40000);
    w.HScrollbar[0]->SetValue(40000);
    const int top = w.VScrollbar[0]->Value();
    platform::Point pointer { 600, 400 };
    w.CursorPos = [&] { return pointer; };
    w.P_MouseDown(1, 1);
    pointer = { 500, 380 };
    w.P_MouseMove(1);
    w.P_MouseUp(1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 40100);
        EXPECT_EQ(w.VScrollbar[i]->Value(), top + 20);
        EXPECT_EQ(w.P[i]->pos(), QPoint(-40100, -top - 20));
    }
}

// The result pane is shown zoomed as the run draws it: every repaint, mid-run and at the end,
// is the area average of what the pane holds then; the sketch is the one drawn at 100 %.
TEST_F(WindowZoom, ARunIsShownZoomedAsItIsDrawnAndDrawsTheSameSketch) {
    app::Quillmarrow_m& w = Opened(1500, 1100);
    w.cmd_Start_Click();
    const platform::Surface atActualSize = w.P[1]->Image();
    w.cmd_Clear_Click();

    w.V_Fit_Click();
    ASSERT_LT(w.ViewZoomFactor(), 1.0);
    Shown(*w.P[1]); // the cleared pane is painted and kept
    int yields = 0;
    int compared = 0;
    w.YieldHook = [&] {
        if (++yields % 200 != 0)
            return;
        ++compared;
        EXPECT_EQ(Shown(*w.P[1]), ZoomedView(*w.P[1])) << "at yield " << yields;
    };
    w.cmd_Start_Click();
    w.YieldHook = nullptr;
    EXPECT_GE(compared, 5);
    // Left to the event loop, the window comes to show the finished sketch: what it has painted,
    // as the platform's screen holds it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.P[1]->ViewSettled(); }));
    QTest::qWait(100);
    const QRect pane(w.P[1]->mapTo(&w, QPoint(0, 0)), w.P[1]->size());
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen.copy(pane), ZoomedView(*w.P[1]));
    EXPECT_EQ(std::memcmp(w.P[1]->Image().Bits(), atActualSize.Bits(), 1500u * 1100u * 4u), 0);

    // A save at this zoom writes the pane's own pixels.
    dialogs_.Answers.push_back(Path("zoomed.bmp"));
    w.F_Save_BMP_Click();
    const pictures::PictureResult saved = pictures::LoadPicture(Path("zoomed.bmp"));
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(std::memcmp(saved.Image.Bits(), atActualSize.Bits(), 1500u * 1100u * 4u), 0);
}

TEST_F(WindowZoom, EveryNewPictureStartsAtActualSizeAndTheSettingsKeepTheirThreeKeys) {
    app::Quillmarrow_m& w = Opened(800, 600);
    w.V_ZoomIn_Click();
    // A reduction is no new picture: the zoom stays, the bars follow the new size.
    w.VS_Stretch->SetValue(50);
    w.cmd_Stretch_Click();
    EXPECT_DOUBLE_EQ(w.ViewZoomFactor(), 1.25);
    EXPECT_EQ(w.P[0]->ScaleWidth(), 400);
    EXPECT_EQ(w.P[0]->width(), 500);
    ExpectSidesAlike(w);
    Open(Path("again.jpg"));
    EXPECT_EQ(w.ViewZoomFactor(), 1.0);
    EXPECT_EQ(w.P[0]->size(), QSize(800, 600));
    EXPECT_EQ(w.P[1]->size(), QSize(800, 600));

    w.V_ZoomOut_Click();
    w.Form_Unload();
    const std::string ini = ReadWholeFile(SettingsFile());
    EXPECT_EQ(ini.find("oom"), std::string::npos) << ini;
    std::istringstream lines(ini);
    int keys = 0;
    for (std::string line; std::getline(lines, line);)
        keys += line.find('=') != std::string::npos;
    EXPECT_EQ(keys, 3) << ini;
}

} // namespace
} // namespace apptest
