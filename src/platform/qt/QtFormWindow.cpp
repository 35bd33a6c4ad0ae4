/*
 * Filters the events of a top-level widget and of its native window: the widget's become
 * activation messages, the native window's reveal a press early. The native window may not exist
 * yet at construction, so WatchNativeWindow runs again whenever the widget is shown or changes its
 * window id.
 */
#include "QtFormWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

QtFormWindow::QtFormWindow(QWidget* topLevel)
    : QObject(topLevel)
    , topLevel_(topLevel) {
    window_.SetTimerService(&timers_);
    topLevel_->installEventFilter(this);
    WatchNativeWindow();
}

QtFormWindow::~QtFormWindow() {
    // Members are destroyed in reverse order, window_ before timers_, so the service is detached
    // while both still exist.
    window_.SetTimerService(nullptr);
}

QtFormWindow& QtFormWindow::For(QWidget* widget) {
    QWidget* top = widget->window();
    // Only direct children count: a dialog parented to this top-level has its own QtFormWindow
    // deeper in the tree, which a recursive search could return.
    if (auto* existing = top->findChild<QtFormWindow*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new QtFormWindow(top);
}

void QtFormWindow::WatchNativeWindow() {
    QWindow* native = topLevel_->windowHandle();
    if (native == nativeWindow_)
        return;
    // The QPointer turns null when the native window is destroyed, so a dead one is not touched
    // here.
    if (nativeWindow_)
        nativeWindow_->removeEventFilter(this);
    nativeWindow_ = native;
    if (nativeWindow_)
        nativeWindow_->installEventFilter(this);
}

bool QtFormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == topLevel_) {
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            bool active = event->type() == QEvent::WindowActivate;
            window_.SendMessage(WM_NCACTIVATE, active ? 1 : 0, 0);
            window_.SendMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            break;
        }
        case QEvent::WinIdChange:
        case QEvent::Show:
            WatchNativeWindow();
            break;
        default:
            break;
        }
    } else if (watched == nativeWindow_ && event->spontaneous()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && QApplication::activeWindow() != topLevel_) {
        // The press reaches the native window before Qt hands it (and the focus) to the
        // widget under the pointer, so activating now puts the activation first. Qt's own
        // activation, when it arrives, then changes nothing.
        QApplication::setActiveWindow(topLevel_);
    }
    // The base filter returns false, so the watched objects still receive their events.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
