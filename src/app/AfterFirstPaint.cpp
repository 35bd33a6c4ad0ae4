#include "AfterFirstPaint.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace app {

AfterFirstPaint::AfterFirstPaint(QWidget* window)
    : QObject(window)
    , window_(window) {
    window->installEventFilter(this);
}

void AfterFirstPaint::Run(std::function<void()> action) {
    if (painted_ || !window_->isVisible()) {
        action();
        return;
    }
    waiting_.push_back(std::move(action));
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        window_->removeEventFilter(this);
        // The top-level's paint comes first in a repaint of the whole window: what is queued
        // now runs once its children have painted too and the result has been flushed.
        QMetaObject::invokeMethod(
            this, [this] { RunWaiting(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::RunWaiting() {
    // The flushed drawing reaches the screen before anything can keep the thread busy.
    QGuiApplication::sync();
    std::vector<std::function<void()>> actions;
    actions.swap(waiting_);
    for (std::function<void()>& action : actions)
        action();
}

} // namespace app
