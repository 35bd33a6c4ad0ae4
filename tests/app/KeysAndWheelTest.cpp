// The desktop's keys and the mouse wheel on the window: the shortcuts take the same paths as
// their menu entries and the end button, F10 opens the menu bar; the wheel over either pane
// scrolls both by 60 pixels a notch through the bars, and over a scroll bar moves that bar.
#include "AppFixture.h"

#include "FormWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

namespace apptest {
namespace {

class Keys : public AppFixture {
protected:
    // The window shown and active: shortcuts belong to the active window.
    app::Quillmarrow_m& Active() {
        app::Quillmarrow_m& w = MakeWindow();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
};

TEST_F(Keys, ShortcutsTakeTheMenuAndEndButtonPaths) {
    app::Quillmarrow_m& w = Active();
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.OpenRequests.size(), 1u);
    EXPECT_EQ(dialogs_.OpenRequests[0].Title, "ﾌｧｲﾙを開く");
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs_.SaveRequests.size(), 2u);
    EXPECT_EQ(dialogs_.SaveRequests[0].InitialFile, "*.bmp");
    EXPECT_EQ(dialogs_.SaveRequests[1].InitialFile, "*.jpg");

    // With a button focused too: the button does not swallow them.
    w.cmd_End.Host->setFocus();
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(endCalls_, 1);
    EXPECT_TRUE(w.Unloaded());
    EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "Dif", SettingsFile()), "10");
}

TEST_F(Keys, F10OpensTheMenuBar) {
    app::Quillmarrow_m& w = Active();
    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_TRUE(w.F_File->isVisible());
    w.F_File->close();
}

TEST_F(Keys, AFocusedScrollBarAnswersItsKeysAndItsLabelFollows) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(TestData("astronaut-64.jpg"));
    for (auto [key, expected] : { std::pair { Qt::Key_Right, 11 }, { Qt::Key_PageDown, 21 },
             { Qt::Key_End, 111 }, { Qt::Key_Left, 110 }, { Qt::Key_Home, 1 } }) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.hsDif.Host, &press);
        EXPECT_EQ(w.hsDif->Value(), expected);
        EXPECT_EQ(w.lblDif->text().toInt(), expected);
    }
}

class Wheel : public AppFixture {
protected:
    static constexpr int Notch = 120;

    // A window with a picture wider and taller than its frames, shown as after an open.
    app::Quillmarrow_m& Large() {
        app::Quillmarrow_m& w = MakeWindow();
        const int width = w.Pic_Base[0]->width() + 500;
        const int height = w.Pic_Base[0]->height() + 400;
        for (int i = 0; i < 2; ++i) {
            w.P[i]->SetPaneSize(width, height);
            w.P[i]->setVisible(true);
            w.LayoutViewScrollbars(i);
        }
        return w;
    }

    static void Turn(QWidget* over, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(5, 5);
        QWheelEvent wheel(
            at, over->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    }

    // Both panes' offset, and what each side's bars hold.
    static void ExpectAt(app::Quillmarrow_m& w, int left, int top) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w.P[i]->x(), -left);
            EXPECT_EQ(w.P[i]->y(), -top);
            EXPECT_EQ(w.HScrollbar[i]->Value(), left);
            EXPECT_EQ(w.VScrollbar[i]->Value(), top);
        }
    }
};

TEST_F(Wheel, OverEitherPaneBothScrollThreeLinesANotch) {
    ASSERT_EQ(QApplication::wheelScrollLines(), 3);
    app::Quillmarrow_m& w = Large();
    Turn(w.P[0], { 0, -Notch }); // towards the user: down
    ExpectAt(w, 0, 60);
    Turn(w.P[1], { 0, -2 * Notch });
    ExpectAt(w, 0, 180);
    Turn(w.P[1], { 0, Notch });
    ExpectAt(w, 0, 120);
    Turn(w.P[0], { 0, -Notch }, Qt::ShiftModifier); // Shift: sideways
    ExpectAt(w, 60, 120);
    Turn(w.P[1], { -Notch, 0 }); // the horizontal wheel, to the right
    ExpectAt(w, 120, 120);
    // Over the frame beside the picture too, and a fine wheel adds up.
    for (int i = 0; i < 4; ++i)
        Turn(w.Pic_Base[1], { 0, -30 });
    ExpectAt(w, 120, 180);
    // The bars' ends hold.
    for (int i = 0; i < 20; ++i)
        Turn(w.P[0], { 0, Notch });
    ExpectAt(w, 120, 0);
}

TEST_F(Wheel, OverAScrollBarItMovesThatBarAlongItsAxis) {
    app::Quillmarrow_m& w = Large();
    Turn(w.HScrollbar[1].Host, { 0, -Notch });
    ExpectAt(w, 60, 0);
    Turn(w.VScrollbar[0].Host, { 0, -Notch });
    ExpectAt(w, 60, 60);

    // hsDif steps by its SmallChange, three a notch, and its label follows.
    Open(TestData("astronaut-64.jpg"));
    Turn(w.hsDif.Host, { 0, -Notch });
    EXPECT_EQ(w.hsDif->Value(), 13);
    EXPECT_EQ(w.lblDif->text(), "13");
}

TEST_F(Wheel, NothingMovesWhereNoBarIsShown) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(TestData("astronaut-64.jpg")); // smaller than its frame: no bars
    Turn(w.P[0], { 0, -Notch });
    Turn(w.P[0], { 0, -Notch }, Qt::ShiftModifier);
    ExpectAt(w, 0, 0);
}

} // namespace
} // namespace apptest
