// The button in the program's Qt host widget: Qt's mouse and key events reach its state
// machine, and the face it draws is what the host shows.
#include "QtControlHost.h"
#include "ccXPButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

using controls::ButtonState;
using controls::ccXPButton;

class ButtonInQtHost : public ::testing::Test {
protected:
    ButtonInQtHost() {
        form.resize(200, 100);
        host = new platform::QtControlHost(&form, 65, 29);
        button = &host->Emplace<ccXPButton>();
        button->Click = [this] { ++clicks; };
        platform::PropertyBag bag;
        bag.Set("Caption", std::string("中止"));
        bag.Set("Font", platform::JapaneseUiFont());
        button->ReadProperties(bag);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
    }
    void SendMouse(QEvent::Type type, QPointF pos, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, host->mapToGlobal(pos), which, held, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &e);
    }
    void SendKey(QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &e);
    }

    QWidget form;
    platform::QtControlHost* host = nullptr;
    ccXPButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonInQtHost, MouseClickThroughQtEvents) {
    ASSERT_EQ(button->CurrentLook(), ButtonState::Normal);
    SendMouse(QEvent::MouseMove, { 30, 14 }, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Hot);
    SendMouse(QEvent::MouseButtonPress, { 30, 14 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Pressed);
    SendMouse(QEvent::MouseMove, { 100, 14 }, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Focused);
    SendMouse(QEvent::MouseMove, { 30, 14 }, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, { 30, 14 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Hot);
    // The Hot face's first highlight row, on the surface the host shows.
    EXPECT_EQ(host->PaintSurface().GetPixel(30, 1), platform::Rgb(255, 243, 206));
}

TEST_F(ButtonInQtHost, SpaceAndEnterClick) {
    SendKey(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Pressed);
    SendKey(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    SendKey(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonInQtHost, DeactivatedFormShowsNormal) {
    host->OwnWindow().SendMessage(platform::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Focused);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&form, &deactivate);
    EXPECT_EQ(button->CurrentLook(), ButtonState::Normal);
}

TEST_F(ButtonInQtHost, AClickOnAnInactiveFormClicksHoweverFastItIs) {
    // Through the form's window, as the windowing system delivers input: the pointer comes
    // to rest on the button, then a press and release either in one pass of the event loop
    // (a tap) or with the form's activation, which the press asks for, arriving in between.
    form.show();
    QCoreApplication::processEvents(); // the platform's own activation of a new window
    QWindow* window = form.windowHandle();
    const QPoint centre(32, 14);
    for (bool tap : { true, false }) {
        SCOPED_TRACE(tap ? "tap" : "slow click");
        clicks = 0;
        QApplication::setActiveWindow(&form);
        QApplication::setActiveWindow(nullptr);
        QTest::mouseMove(window, centre);
        if (tap) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        } else {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
            QApplication::setActiveWindow(&form);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre);
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(button->CurrentLook(), ButtonState::Hot);
    }
    QApplication::setActiveWindow(nullptr);
}

} // namespace
