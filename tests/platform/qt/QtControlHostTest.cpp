// Offscreen smoke tests of the Qt host widget: Qt events in, window messages out, the
// surface shown, timers, window shape, mouse leave, activation of the form.
#include "QtControlHost.h"
#include "QtRegion.h"
#include "Twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The defaulted equality compares number, W and L together, so whole vectors of messages can be
// checked with one EXPECT_EQ.
struct Msg {
    std::uint32_t Number;
    WPARAM W;
    LPARAM L;
    friend bool operator==(const Msg&, const Msg&) = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it when a comparison
// fails. Without it a mismatch would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << m.Number << ", " << m.W << ", " << m.L << "}";
}

// Records every listed message that reaches a window, after the window's own handling.
class MessageLog : public SubclassTarget {
public:
    MessageLog(Window& window, std::vector<std::uint32_t> watched) {
        hook_.Hook(window.Handle(), {}, std::move(watched), *this);
    }
    // The message, its parameters and the handled and result references are left untouched, so
    // logging does not alter what the window does with the message.
    void zSubclass_Proc(
        bool, bool&, LRESULT&, HWND, std::uint32_t& uMsg, WPARAM& wParam, LPARAM& lParam) override {
        Messages.push_back({ uMsg, wParam, lParam });
        // The entry is stored before the callback runs, so a callback that looks at Messages
        // already finds the current message there. The check is needed because calling an empty
        // std::function throws.
        if (OnMessage)
            OnMessage(uMsg, wParam);
    }
    std::vector<Msg> Messages;
    std::function<void(std::uint32_t, WPARAM)> OnMessage;

private:
    // Declared last, so it is destroyed before the vector and the callback that zSubclass_Proc
    // uses.
    WindowHook hook_;
};

// KeysBecomeVirtualKeyMessages and HeldKeyRepeatsKeyDownOnly compare the log without filtering it.
// A number added here that is also sent during key handling would make them fail; tests that pick
// out numbers or ranges are less affected.
const std::vector<std::uint32_t> AllMessages = { WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT,
    WM_SYSCOLORCHANGE, WM_CANCELMODE, WM_NCACTIVATE, WM_KEYDOWN, WM_KEYUP, WM_TIMER, WM_MOUSEMOVE,
    WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
    WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MOUSELEAVE, WM_THEMECHANGED };

// A control that records its notifications and paints one red pixel at (2, 3).
class RecordingControl : public HostedControl {
public:
    explicit RecordingControl(ControlHost& host)
        : host_(host) { }
    void UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override {
        Log.push_back("down " + Args(button, shift, x, y));
    }
    void UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override {
        Log.push_back("up " + Args(button, shift, x, y));
    }
    void UserControl_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override {
        Log.push_back("move " + Args(button, shift, x, y));
    }
    void UserControl_AccessKeyPress(std::int16_t key) override {
        Log.push_back("key " + std::to_string(key));
    }
    void UserControl_AmbientChanged(const std::string& name) override { Log.push_back("ambient " + name); }
    // The pixel lies inside the fixture's 40 x 20 host. PaintedSurfaceIsShown looks for it at the
    // same place, so change both together.
    void UserControl_Paint() override { host_.PaintSurface().SetPixel(2, 3, Rgb(255, 0, 0)); }
    std::vector<std::string> Log;

private:
    // Coordinates are cut to whole numbers toward zero, which keeps the expected strings short:
    // button 1, shift 2 at (-3, 45) gives "1 2 -3 45".
    static std::string Args(int button, int shift, float x, float y) {
        return std::to_string(button) + " " + std::to_string(shift) + " "
            + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    }
    ControlHost& host_;
};

class QtHostFixture : public ::testing::Test {
protected:
    // The log is hooked up last, so messages sent while the host and its control are being built
    // are not in it. The host is never moved here and stays at the form's top left corner.
    QtHostFixture() {
        form.resize(200, 100);
        host = new QtControlHost(&form, 40, 20);
        control = &host->Emplace<RecordingControl>();
        log = std::make_unique<MessageLog>(host->OwnWindow(), AllMessages);
    }
    // The log holds a hook on the host's window, so it goes first. The host is deleted before the
    // form member is destroyed; a deleted QWidget leaves its parent's child list, so the form does
    // not delete it again.
    ~QtHostFixture() override {
        log.reset();
        delete host;
    }
    // As in Qt, button is the one that changed and buttons is the state after the event, so a
    // release passes a set without the released button. sendEvent delivers synchronously and does
    // no hit testing: the result can be checked right after the call, and a position outside the
    // widget still reaches the host.
    void SendMouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, pos, host->mapToGlobal(pos), button, buttons, mods);
        QCoreApplication::sendEvent(host, &e);
    }
    // Returns copies and removes nothing. Repeated calls in one test therefore give running totals
    // unless the test clears log->Messages in between.
    std::vector<Msg> Take(std::uint32_t number) {
        std::vector<Msg> out;
        for (const Msg& m : log->Messages)
            if (m.Number == number)
                out.push_back(m);
        return out;
    }

    QWidget form;
    QtControlHost* host = nullptr;
    RecordingControl* control = nullptr;
    std::unique_ptr<MessageLog> log;
};

// Runs the event loop until done() holds or two seconds have passed.
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    // The condition is tested on each tick of a 1 ms timer, from inside the event loop, so queued
    // events and the host's own timers keep running while the test waits.
    poll.start(1);
    // The loop is the context object, so a timeout still pending when the function returns is
    // dropped along with the loop.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    // The condition is asked once more, which tells success from a timeout. It must therefore bear
    // being called repeatedly, also after it has held.
    return done();
}

} // namespace

TEST_F(QtHostFixture, MouseEventsBecomeMessagesWithClientPositionAndKeyState) {
    SendMouse(QEvent::MouseButtonPress, { 5, 6 }, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // Held outside the widget (the implicit grab keeps delivering): negative coordinates.
    SendMouse(QEvent::MouseMove, { -3, 45 }, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(QEvent::MouseButtonRelease, { -3, 45 }, Qt::LeftButton, Qt::NoButton);
    SendMouse(QEvent::MouseMove, { 7, 8 }, Qt::NoButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, { 1, 2 }, Qt::RightButton, Qt::RightButton);
    SendMouse(QEvent::MouseButtonRelease, { 1, 2 }, Qt::RightButton, Qt::NoButton);

    std::vector<Msg> mouse;
    // The range keeps mouse moves and button messages and leaves out others that a press may bring
    // along, such as focus messages. It relies on the mouse message numbers being contiguous.
    for (const Msg& m : log->Messages)
        if (m.Number >= WM_MOUSEMOVE && m.Number <= WM_MBUTTONDBLCLK)
            mouse.push_back(m);
    // The key state is the one after the event: the left press already carries MK_LBUTTON, while
    // the release carries 0. The move between them has MK_LBUTTON because the button is still
    // held.
    std::vector<Msg> expected = {
        { WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(5, 6) },
        { WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MakeLParam(-3, 45) },
        { WM_LBUTTONUP, 0, MakeLParam(-3, 45) },
        { WM_MOUSEMOVE, 0, MakeLParam(7, 8) },
        { WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(1, 2) },
        { WM_RBUTTONUP, 0, MakeLParam(1, 2) },
    };
    EXPECT_EQ(mouse, expected);
    // The coordinates are packed as 16-bit halves, so -3 is stored as 65533 and must be
    // sign-extended when read back.
    EXPECT_EQ(GetXLParam(mouse[1].L), -3);
    // The control's window procedure saw them too.
    ASSERT_GE(control->Log.size(), 3u);
    // The control sees a different encoding from the message: button 1 is the left one, shift 1 is
    // Shift and 2 is Ctrl. For the move, the button argument tells what is held, although the Qt
    // event itself named no button.
    EXPECT_EQ(control->Log[0], "down 1 1 5 6");
    EXPECT_EQ(control->Log[1], "move 1 2 -3 45");
    EXPECT_EQ(control->Log[2], "up 1 0 -3 45");
}

TEST_F(QtHostFixture, DoubleClickStandsForTheSecondPress) {
    SendMouse(QEvent::MouseButtonPress, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, { 4, 4 }, Qt::LeftButton, Qt::NoButton);
    // Qt sends MouseButtonDblClick in place of the second press, not in addition to it. The host
    // must turn it into a single WM_LBUTTONDBLCLK, with no extra WM_LBUTTONDOWN, and the release
    // that follows is an ordinary one.
    SendMouse(QEvent::MouseButtonDblClick, { 4, 4 }, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, { 4, 4 }, Qt::LeftButton, Qt::NoButton);

    std::vector<std::uint32_t> numbers;
    for (const Msg& m : log->Messages)
        if (m.Number >= WM_LBUTTONDOWN && m.Number <= WM_LBUTTONDBLCLK)
            numbers.push_back(m.Number);
    EXPECT_EQ(numbers,
        (std::vector<std::uint32_t> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP }));
}

TEST_F(QtHostFixture, DisabledHostGetsNoMouseAndCancelsAHeldButton) {
    SendMouse(QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton, Qt::LeftButton);
    host->SetEnabled(false);
    EXPECT_FALSE(host->IsEnabled());
    // The cancel message is sent from within SetEnabled, as no events are processed in between. It
    // takes the place of the button-up, which the disabled host no longer passes on.
    EXPECT_EQ(Take(WM_CANCELMODE).size(), 1u);
    SendMouse(QEvent::MouseButtonRelease, { 5, 5 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(Take(WM_LBUTTONUP).empty());
    // Nothing held any more: enabling and disabling again cancels nothing.
    host->SetEnabled(true);
    host->SetEnabled(false);
    // Take counts from the start of the test, so 1 here means that the second disabling added
    // nothing to the cancel seen above.
    EXPECT_EQ(Take(WM_CANCELMODE).size(), 1u);
}

TEST_F(QtHostFixture, LosingThePointerWhileHeldSendsCancelModeOnce) {
    for (QEvent::Type type : { QEvent::WindowDeactivate, QEvent::WindowBlocked, QEvent::UngrabMouse }) {
        SCOPED_TRACE(type);
        log->Messages.clear();
        // Each round starts with a new press because the previous round's cancel has already ended
        // the hold. The second event of the same type then finds nothing held and must stay
        // silent.
        SendMouse(QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton, Qt::LeftButton);
        QEvent lost(type);
        QCoreApplication::sendEvent(host, &lost);
        QEvent again(type);
        QCoreApplication::sendEvent(host, &again);
        EXPECT_EQ(Take(WM_CANCELMODE).size(), 1u);
    }
}

TEST_F(QtHostFixture, ResizeKeepsContentAndSendsSize) {
    host->PaintSurface().SetPixel(1, 1, Rgb(0, 0, 255));
    host->resize(60, 30);
    // The form is not shown, and Qt holds back resize events for hidden widgets until they are
    // shown. The test therefore delivers the event itself.
    QResizeEvent resize(QSize(60, 30), QSize(40, 20));
    QCoreApplication::sendEvent(host, &resize);

    ASSERT_EQ(Take(WM_SIZE).size(), 1u);
    EXPECT_EQ(Take(WM_SIZE)[0].L, MakeLParam(60, 30));
    EXPECT_EQ(host->ClientSize(), (Size { 60, 30 }));
    EXPECT_EQ(host->PaintSurface().GetPixel(1, 1), Rgb(0, 0, 255));
    // (59, 29) is the last pixel of the enlarged surface. It was outside the old 40 x 20 area, so
    // it shows that added space is filled with white.
    EXPECT_EQ(host->PaintSurface().GetPixel(59, 29), White);
}

TEST_F(QtHostFixture, ExtentInTwipsResizesAtOnceAndReadsBack) {
    // 100 twips are 6.67 pixels: 7 pixels, and the extent still reads 100 twips.
    host->SetExtentTwips(100, 300);
    // Here the size message comes without a resize event being sent by hand, so the call itself
    // must resize the surface and notify the window even while the form is hidden.
    ASSERT_EQ(Take(WM_SIZE).size(), 1u);
    EXPECT_EQ(Take(WM_SIZE)[0].L, MakeLParam(7, 20));
    EXPECT_EQ(host->ClientSize(), (Size { 7, 20 }));
    // The extent is kept as it was given and not worked out from the pixels, since 7 pixels would
    // read back as 7 * 15 = 105 twips.
    EXPECT_EQ(host->ExtentTwips(), (Size { 100, 300 }));
    EXPECT_EQ(host->sizeHint(), QSize(7, 20));
    // The same pixel size again sends nothing.
    host->SetExtentTwips(105, 300);
    // 105 twips are exactly 7 pixels, the width the host already has, so the running total stays
    // at 1.
    EXPECT_EQ(Take(WM_SIZE).size(), 1u);
    // A size from elsewhere (a layout) reads as its pixels.
    host->resize(30, 10);
    QResizeEvent resize(QSize(30, 10), QSize(7, 20));
    QCoreApplication::sendEvent(host, &resize);
    // Once the pixel size no longer matches the stored extent, the extent is derived from the
    // pixels: 30 * 15 = 450 by 10 * 15 = 150 twips.
    EXPECT_EQ(host->ExtentTwips(), (Size { 30 * TwipsPerPixel, 10 * TwipsPerPixel }));
}

TEST_F(QtHostFixture, PaintedSurfaceIsShown) {
    host->PaintSurface().Clear(Rgb(0, 128, 0));
    // grab() renders the widget without showing it and so triggers the paint. The control draws
    // its red pixel over the green already on the surface, which must not be erased first. The
    // size check below holds for a device pixel ratio of 1.
    QImage shown = host->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 20));
    EXPECT_EQ(Take(WM_PAINT).size(), 1u);
    EXPECT_EQ(shown.pixelColor(2, 3), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 128, 0));
}

TEST_F(QtHostFixture, NumberedTimerTicksAsTimerMessage) {
    int ticks = 0;
    // The counter goes up only for ticks of timer 7, as the conditions before it cut the
    // expression short. On the second tick the timer is stopped from inside its own message.
    log->OnMessage = [&](std::uint32_t msg, WPARAM id) {
        // A tick handler that stops its own timer must be safe.
        if (msg == WM_TIMER && id == 7 && ++ticks == 2)
            host->OwnWindow().KillTimer(7);
    };
    ASSERT_TRUE(host->OwnWindow().SetTimer(7, 1));
    EXPECT_TRUE(host->IsRunning(host->OwnWindow().Handle(), 7));
    ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
    EXPECT_FALSE(host->IsRunning(host->OwnWindow().Handle(), 7));
    for (const Msg& m : Take(WM_TIMER))
        EXPECT_EQ(m.W, 7u);

    // Setting a running id again restarts it rather than adding a second timer.
    host->OwnWindow().SetTimer(3, 1000);
    host->OwnWindow().SetTimer(3, 1);
    // The ticks of timer 7 are still in the log, so a non-empty list is not enough; the latest
    // entry must belong to timer 3.
    ASSERT_TRUE(RunUntil([&] { return !Take(WM_TIMER).empty() && Take(WM_TIMER).back().W == 3; }));
    host->OwnWindow().KillTimer(3);
    EXPECT_FALSE(host->IsRunning(host->OwnWindow().Handle(), 3));
}

TEST_F(QtHostFixture, WindowRegionBecomesTheMask) {
    Region shape = Region::RoundRect(0, 0, 40, 20, 10, 10);
    host->SetWindowRegion(shape);
    EXPECT_EQ(host->mask(), ToQRegion(shape));
    // The corner pixel is cut away by the rounding while the centre stays inside, so the mask is
    // the shape itself and not its bounding box.
    EXPECT_FALSE(host->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(host->mask().contains(QPoint(20, 10)));
    // Passing no region removes the mask, and Qt reports a widget without a mask as having an
    // empty region.
    host->SetWindowRegion(std::nullopt);
    EXPECT_TRUE(host->mask().isEmpty());
}

TEST(QtRegion, SpansBecomeRectangles) {
    Region rect(Rect { 2, 3, 7, 9 });
    // The Rect holds left, top, right and bottom, with right and bottom exclusive, while QRegion
    // takes a width and a height: 7 - 2 = 5 and 9 - 3 = 6.
    EXPECT_EQ(ToQRegion(rect), QRegion(2, 3, 5, 6));
    EXPECT_TRUE(ToQRegion(Region()).isEmpty());
    Region round = Region::RoundRect(0, 0, 12, 12, 6, 6);
    QRegion q = ToQRegion(round);
    // The scan goes one pixel beyond the 12 x 12 shape on every side, so a span that is one too
    // long is caught as well as one too short.
    for (int y = -1; y <= 12; ++y)
        for (int x = -1; x <= 12; ++x)
            ASSERT_EQ(q.contains(QPoint(x, y)), round.Contains(x, y)) << x << "," << y;
}

TEST_F(QtHostFixture, TrackedLeaveArrivesOnce) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), host->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(host, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host, &leave); // not requested: nothing
    QCoreApplication::sendEvent(host, &enter);
    host->TrackMouseLeave();
    // A second request while one is pending adds nothing. The next leave uses up the request, so
    // the enter and leave after it bring no message.
    host->TrackMouseLeave();
    QCoreApplication::sendEvent(host, &leave);
    QCoreApplication::sendEvent(host, &enter);
    QCoreApplication::sendEvent(host, &leave);
    // Empties the queue before counting, so that a surplus message posted for later delivery would
    // be seen too.
    QCoreApplication::processEvents();
    EXPECT_EQ(Take(WM_MOUSELEAVE).size(), 1u);

    // A request while the pointer is elsewhere is answered at once, through the queue.
    host->TrackMouseLeave();
    EXPECT_EQ(Take(WM_MOUSELEAVE).size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(Take(WM_MOUSELEAVE).size(), 2u);
}

TEST_F(QtHostFixture, FormActivationReachesTheSharedFormWindow) {
    auto* second = new QtControlHost(&form);
    // Hosts on the same form share one window object for it, which is distinct from each host's
    // own window.
    ASSERT_EQ(host->ParentWindow(), second->ParentWindow());
    EXPECT_NE(host->ParentWindow()->Handle(), host->OwnWindow().Handle());
    MessageLog formLog(*host->ParentWindow(), { WM_ACTIVATE, WM_NCACTIVATE });

    QEvent activate(QEvent::WindowActivate);
    // The events go to the form and not to a host, so the host side has to watch the form. With
    // two hosts present, the exact list below also shows that each change is reported once and not
    // once per host.
    QCoreApplication::sendEvent(&form, &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&form, &deactivate);

    std::vector<Msg> expected = {
        { WM_NCACTIVATE, 1, 0 },
        { WM_ACTIVATE, WA_ACTIVE, 0 },
        { WM_NCACTIVATE, 0, 0 },
        { WM_ACTIVATE, WA_INACTIVE, 0 },
    };
    EXPECT_EQ(formLog.Messages, expected);
    delete second;
}

TEST_F(QtHostFixture, KeysBecomeVirtualKeyMessages) {
    struct Case {
        int QtKey;
        Qt::KeyboardModifiers Mods;
        WPARAM Vk;
        LPARAM Shift;
    };
    // The LPARAM carries the shift mask in this scheme, not the repeat count and scan code of
    // Win32. Return and the keypad's Enter share code 13, and the keypad modifier does not show up
    // in the mask. Letters and digits use their character codes, such as 65 for A, with or without
    // Shift.
    const Case cases[] = {
        { Qt::Key_Space, Qt::NoModifier, 32, 0 },
        { Qt::Key_Return, Qt::NoModifier, 13, 0 },
        { Qt::Key_Enter, Qt::KeypadModifier, 13, 0 },
        { Qt::Key_Left, Qt::ShiftModifier, 37, vbShiftMask },
        { Qt::Key_Up, Qt::NoModifier, 38, 0 },
        { Qt::Key_Right, Qt::ControlModifier, 39, vbCtrlMask },
        { Qt::Key_Down, Qt::NoModifier, 40, 0 },
        { Qt::Key_A, Qt::ShiftModifier, 65, vbShiftMask },
        { Qt::Key_7, Qt::NoModifier, 55, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Vk);
        log->Messages.clear();
        QKeyEvent down(QEvent::KeyPress, c.QtKey, c.Mods);
        QCoreApplication::sendEvent(host, &down);
        QKeyEvent up(QEvent::KeyRelease, c.QtKey, c.Mods);
        QCoreApplication::sendEvent(host, &up);
        EXPECT_EQ(
            log->Messages, (std::vector<Msg> { { WM_KEYDOWN, c.Vk, c.Shift }, { WM_KEYUP, c.Vk, c.Shift } }));
    }
}

TEST_F(QtHostFixture, HeldKeyRepeatsKeyDownOnly) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // Qt reports a held key as release and press pairs marked as auto-repeat. The marked release
    // is dropped and the marked press becomes another WM_KEYDOWN, so these four events give three
    // messages.
    for (QKeyEvent* e : { &down, &repeatUp, &repeatDown, &up })
        QCoreApplication::sendEvent(host, e);
    std::vector<std::uint32_t> numbers;
    for (const Msg& m : log->Messages)
        numbers.push_back(m.Number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t> { WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP }));
}

TEST_F(QtHostFixture, FocusFollowsTheFormNotTheWindowActivation) {
    // Each step's focus event and the focus message it should send (0 for none).
    struct Step {
        QEvent::Type Type;
        Qt::FocusReason Reason;
        std::uint32_t Message;
    };
    // The steps build on each other, so their order matters. The host must remember whether its
    // control has the focus: the same FocusIn with the activation reason sends WM_SETFOCUS in the
    // first step and nothing in the third, and the second FocusOut for Tab is silent because the
    // focus is already gone.
    const Step steps[] = {
        { QEvent::FocusIn, Qt::ActiveWindowFocusReason, WM_SETFOCUS }, // first activation of the form
        { QEvent::FocusOut, Qt::ActiveWindowFocusReason, 0 }, // another window activated
        { QEvent::FocusIn, Qt::ActiveWindowFocusReason, 0 }, // back: the control kept the focus
        { QEvent::FocusOut, Qt::PopupFocusReason, 0 },
        { QEvent::FocusIn, Qt::PopupFocusReason, 0 },
        { QEvent::FocusOut, Qt::TabFocusReason, WM_KILLFOCUS },
        { QEvent::FocusOut, Qt::TabFocusReason, 0 },
        { QEvent::FocusIn, Qt::MouseFocusReason, WM_SETFOCUS },
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        log->Messages.clear();
        QFocusEvent e(step.Type, step.Reason);
        QCoreApplication::sendEvent(host, &e);
        std::vector<std::uint32_t> focus;
        for (const Msg& m : log->Messages)
            if (m.Number == WM_SETFOCUS || m.Number == WM_KILLFOCUS)
                focus.push_back(m.Number);
        EXPECT_EQ(focus,
            step.Message ? std::vector<std::uint32_t> { step.Message } : std::vector<std::uint32_t> {});
    }
}

TEST_F(QtHostFixture, StyleAndPaletteChangesBecomeThemeAndColourMessages) {
    QEvent style(QEvent::StyleChange);
    QCoreApplication::sendEvent(host, &style);
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(host, &theme);
    QEvent palette(QEvent::PaletteChange);
    QCoreApplication::sendEvent(host, &palette);
    // A style change and a theme change each give one WM_THEMECHANGED, hence two; the palette
    // change goes to WM_SYSCOLORCHANGE instead.
    EXPECT_EQ(Take(WM_THEMECHANGED).size(), 2u);
    EXPECT_EQ(Take(WM_SYSCOLORCHANGE).size(), 1u);
}

TEST_F(QtHostFixture, DisplayAsDefaultChangeIsAnnounced) {
    // The property starts out false, so this call changes nothing. Of the three calls the second
    // is the one that announces itself, since the third repeats its value.
    host->SetDisplayAsDefault(false);
    host->SetDisplayAsDefault(true);
    host->SetDisplayAsDefault(true);
    EXPECT_TRUE(host->DisplayAsDefault());
    EXPECT_EQ(control->Log, (std::vector<std::string> { "ambient DisplayAsDefault" }));
}

TEST_F(QtHostFixture, PropertyChangesReachTheCallback) {
    std::vector<std::string> changed;
    host->PropertyChanged("Caption"); // no callback yet: nothing happens
    host->OnPropertyChanged = [&](const std::string& name) { changed.push_back(name); };
    host->PropertyChanged("Value");
    // The earlier "Caption" is not kept and delivered later; a change reported without a callback
    // is lost.
    EXPECT_EQ(changed, (std::vector<std::string> { "Value" }));
}

// Shortcuts that were replaced are switched off at once and deleted later.
static std::vector<QShortcut*> ActiveShortcuts(QWidget& host) {
    // Filtering on isEnabled() hides replaced shortcuts that are still children of the host while
    // they await deletion. The children come in the order they were created, which lets callers
    // index them by the order of the access keys.
    std::vector<QShortcut*> active;
    for (QShortcut* s : host.findChildren<QShortcut*>())
        if (s->isEnabled())
            active.push_back(s);
    return active;
}

TEST_F(QtHostFixture, AccessKeyFocusesAndNotifiesTheControl) {
    form.show();
    host->SetAccessKeys("ox");
    auto shortcuts = ActiveShortcuts(*host);
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::ALT | Qt::Key_O));
    // Emitting the signal directly leaves out Qt's key matching, so this covers what the host does
    // on activation. The control receives the character code, 120 for x.
    emit shortcuts[1]->activated();
    EXPECT_EQ(control->Log, (std::vector<std::string> { "key 120" }));
    EXPECT_EQ(form.focusWidget(), host);

    // A repeated key, a blank and the bytes of a multi-byte character declare nothing more.
    host->SetAccessKeys("oO \xE3\x81\x82");
    ASSERT_EQ(ActiveShortcuts(*host).size(), 1);
    EXPECT_EQ(ActiveShortcuts(*host)[0]->key(), QKeySequence(Qt::ALT | Qt::Key_O));

    host->SetAccessKeys("");
    EXPECT_TRUE(ActiveShortcuts(*host).empty());
}

TEST_F(QtHostFixture, InjectedPressArrivesThroughTheQueue) {
    form.show();
    // The press is posted, not sent, so the log stays empty until the event loop runs.
    host->InjectLeftButtonDown();
    EXPECT_TRUE(Take(WM_LBUTTONDOWN).empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(Take(WM_LBUTTONDOWN).size(), 1u);
    Msg press = Take(WM_LBUTTONDOWN)[0];
    // The other bits are masked out because the message may also carry the state of modifier keys.
    EXPECT_EQ(press.W & MK_LBUTTON, MK_LBUTTON);
    Point expected = host->ScreenToClient(host->CursorPos());
    EXPECT_EQ(press.L, MakeLParam(expected.X, expected.Y));
}

TEST_F(QtHostFixture, ScreenAndClientCoordinatesAreInverse) {
    host->move(30, 40);
    Point screen = host->ClientToScreen({ 3, 4 });
    EXPECT_EQ(host->ScreenToClient(screen), (Point { 3, 4 }));
    Point origin = host->ClientToScreen({ 0, 0 });
    // Only differences are checked, since where the form itself lies on the screen is up to the
    // platform.
    EXPECT_EQ(screen.X - origin.X, 3);
    EXPECT_EQ(screen.Y - origin.Y, 4);
}

TEST_F(QtHostFixture, FocusMovesInTabOrderAfterTheHandlerReturns) {
    auto* second = new QtControlHost(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    host->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(form.focusWidget(), host);

    // The argument gives the direction: true moves to the next widget in tab order, false to the
    // previous one. Qt's default tab order is the order of creation, so second follows host.
    host->MoveFocus(true);
    EXPECT_EQ(form.focusWidget(), host); // like a synthesised Tab, it waits for the queue
    QCoreApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), second);
    second->MoveFocus(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), host);
    delete second;
}

namespace {

// One log of the listed messages of several windows, in the order they arrive, each tagged
// with the window's name.
class OrderLog : public SubclassTarget {
public:
    void Watch(Window& window, std::string name, std::vector<std::uint32_t> watched) {
        // The name goes in before the hook is set, so a message can be labelled from the first
        // delivery on.
        names_.emplace_back(window.Handle(), std::move(name));
        // Each hook has its own heap object, so its address stays the same when the vector grows
        // with further windows.
        hooks_.push_back(std::make_unique<WindowHook>());
        hooks_.back()->Hook(window.Handle(), {}, std::move(watched), *this);
    }
    void zSubclass_Proc(bool, bool&, LRESULT&, HWND window, std::uint32_t& uMsg, WPARAM&, LPARAM&) override {
        for (const auto& [handle, name] : names_)
            if (handle == window)
                Entries.push_back(name + " " + std::to_string(uMsg));
    }
    std::vector<std::string> Entries;

private:
    std::vector<std::pair<HWND, std::string>> names_;
    std::vector<std::unique_ptr<WindowHook>> hooks_;
};

} // namespace

TEST_F(QtHostFixture, DisablingTheFocusedHostHandsTheFocusToNoOtherControl) {
    auto* next = new QtControlHost(&form);
    // This log is never cleared, so the check after the loop covers both passes, the setup steps
    // included.
    MessageLog nextLog(next->OwnWindow(), { WM_SETFOCUS });
    form.show();
    for (bool formActive : { true, false }) {
        SCOPED_TRACE(formActive);
        // The previous pass left the host disabled, and a disabled widget cannot take the focus.
        host->SetEnabled(true);
        QApplication::setActiveWindow(&form);
        host->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(form.focusWidget(), host);
        if (!formActive)
            QApplication::setActiveWindow(nullptr); // the form keeps its focus
        log->Messages.clear();
        // By default Qt passes the focus of a widget being disabled on to the next one in tab
        // order, which here would be next. The host must give it up instead, leaving the form
        // without a focus widget, and tell its control once whether the form is active or not.
        host->SetEnabled(false);
        EXPECT_EQ(form.focusWidget(), nullptr);
        EXPECT_EQ(Take(WM_KILLFOCUS).size(), 1u);
    }
    EXPECT_TRUE(nextLog.Messages.empty());
    QApplication::setActiveWindow(nullptr);
    delete next;
}

TEST_F(QtHostFixture, APressOnAnInactiveFormActivatesItAndMovesTheFocusFirst) {
    auto* focused = new QtControlHost(&form);
    // Moves this host clear of the other one, which covers (0, 0) to (40, 20), so the click at
    // (20, 10) lands on host.
    focused->move(100, 0);
    form.show();
    QApplication::setActiveWindow(&form);
    focused->setFocus(Qt::OtherFocusReason);
    // The form stays visible and remembers focused as its focus widget, so the click has to bring
    // about both the activation and the change of focus.
    QApplication::setActiveWindow(nullptr);

    OrderLog order;
    order.Watch(*host->ParentWindow(), "form", { WM_NCACTIVATE, WM_ACTIVATE });
    order.Watch(focused->OwnWindow(), "focused", { WM_SETFOCUS, WM_KILLFOCUS });
    order.Watch(host->OwnWindow(), "clicked", { WM_SETFOCUS, WM_KILLFOCUS, WM_LBUTTONDOWN, WM_LBUTTONUP });
    // Press and release in one pass of the event loop, as a tap delivers them.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));

    // A control may act on the press, so the activation and the focus change must be complete
    // before it arrives. No WM_SETFOCUS is expected for focused: it never lost the control focus
    // while the form was inactive.
    const std::vector<std::string> expected = {
        "form " + std::to_string(WM_NCACTIVATE),
        "form " + std::to_string(WM_ACTIVATE),
        "focused " + std::to_string(WM_KILLFOCUS),
        "clicked " + std::to_string(WM_SETFOCUS),
        "clicked " + std::to_string(WM_LBUTTONDOWN),
        "clicked " + std::to_string(WM_LBUTTONUP),
    };
    EXPECT_EQ(order.Entries, expected);
    EXPECT_EQ(QApplication::activeWindow(), &form);
    QApplication::setActiveWindow(nullptr);
    delete focused;
}
