// Holds actions back until a shown window has painted itself once, so that what they start
// (an open that keeps the window's thread busy for a moment) finds the window on the screen
// with its controls drawn. On X11 a window is drawn only when the server's expose event for it
// has been handled, which may come after the first turn of the event loop; an open started
// before that would leave the window black until the open's wait first lets events in.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace app {

class AfterFirstPaint : public QObject {
public:
    // window: the top-level widget to watch; it owns this object.
    explicit AfterFirstPaint(QWidget* window);

    // Runs action from the event queue once the window has painted since it was shown, with
    // what it painted handed to the display first; at once when the window has painted
    // already or is not shown at all (there is nothing to wait for).
    void Run(std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunWaiting();

    QWidget* window_;
    bool painted_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace app
