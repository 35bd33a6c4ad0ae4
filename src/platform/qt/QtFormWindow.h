// The window of a form: one platform::Window per top-level QWidget, shared by every control
// hosted on that form (their parent HWND). It turns the top-level's activation changes into
// WM_NCACTIVATE and then WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE in wParam), sent once per
// change through the window's SendMessage, so hooks on the form see them after the form's
// own procedure.
#pragma once

#include "QtTimers.h"
#include "Window.h"

#include <QObject>

class QWidget;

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
    QWidget* topLevel_;
    QtTimers timers_;
    Window window_;
};

} // namespace platform
