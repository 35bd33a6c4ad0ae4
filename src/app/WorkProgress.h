// The progress of long work that the user may stop (a trace, a print), for its worker thread
// and the window: a modal progress dialog with a Cancel button (Escape too), shown only once the
// work has taken WorkProgress::ShowAfter, and the busy pointer that still takes a click. The
// worker reads Cancel and sets Done and HandedOver; the dialog shows them, polled on the window's
// thread.
#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>

class QProgressDialog;
class QString;
class QTimer;
class QWidget;

namespace app {

class BusyPointer;

class WorkProgress : public QObject {
public:
    static constexpr std::chrono::milliseconds ShowAfter { 400 };
    static constexpr int Steps = 1000; // Done runs from 0 to Steps

    // title and label: the dialog's; owner: the window it is modal to.
    WorkProgress(QWidget* owner, const QString& title, const QString& label);
    ~WorkProgress() override;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Set once the user has pressed Cancel (or Escape); read by the worker at any time.
    std::atomic<bool> Cancel { false };
    // The work's steps done, 0 to Steps; set by the worker.
    std::atomic<int> Done { 0 };
    // Set by the worker once the work can no longer be stopped (a page gone to the printer):
    // the Cancel button goes grey.
    std::atomic<bool> HandedOver { false };

    // The label shown from now on (the window's thread).
    void SetLabel(const QString& label);
    // The dialog as it is now, null before it shows (tests and the end-to-end test look at it).
    QProgressDialog* Dialog() const;

private:
    std::unique_ptr<BusyPointer> busy_;
    QProgressDialog* dialog_;
    QTimer* poll_;
};

} // namespace app
