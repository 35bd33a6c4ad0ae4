// The window of a form: one platform::Window per top-level QWidget, shared by every control
// hosted on that form (their parent HWND). It turns the top-level's activation changes into
// WM_NCACTIVATE and then WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE in wParam), sent once per
// change through the window's SendMessage, so hooks on the form see them after the form's
// own procedure.
//
// A press on the form while it is inactive activates it first, as the desktop platform does
// before it delivers the press: the activation messages and the focus change reach the
// controls ahead of the press. (The windowing system answers the activation request that a
// press makes later, often only after the release; a click that fast would otherwise reach
// controls that still think their form inactive.)
#pragma once

#include "QtTimers.h"
#include "Window.h"

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace platform {

class QtFormWindow : public QObject {
    Q_OBJECT
public:
    // Represents topLevel (it must be a window) and lives as its child, so it goes away with it.
    explicit QtFormWindow(QWidget* topLevel);
    ~QtFormWindow() override;

    // The form window of widget's top-level window, created on first use.
    static QtFormWindow& For(QWidget* widget);

    Window& FormWindow() { return window_; }
    QWidget* TopLevel() const { return topLevel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the presses that reach the top-level's native window, once it has one.
    void WatchNativeWindow();

    QWidget* topLevel_;
    QPointer<QWindow> nativeWindow_;
    QtTimers timers_;
    Window window_;
};

} // namespace platform
