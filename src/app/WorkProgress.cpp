/*
 * Joins a worker to a progress dialog through atomics: a timer on the window's thread copies Done
 * and HandedOver into the dialog, and the dialog's cancel signal sets Cancel. The worker itself
 * never touches a widget.
 */
#include "WorkProgress.h"

#include "BusyPointer.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace app {

WorkProgress::WorkProgress(QWidget* owner, const QString& title, const QString& label)
    : busy_(std::make_unique<BusyPointer>(true))
    , dialog_(new QProgressDialog(owner)) // Qt's own Cancel button, in the user's language
    , poll_(new QTimer(this)) {
    dialog_->setObjectName("WorkProgress");
    dialog_->setWindowTitle(title);
    dialog_->setLabelText(label);
    dialog_->setRange(0, Steps);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(static_cast<int>(ShowAfter.count()));
    dialog_->setValue(0);
    // Only raises the flag; the work goes on until the worker next reads it.
    connect(dialog_, &QProgressDialog::canceled, this, [this] { Cancel = true; });
    poll_->setInterval(100);
    // The value stays below Steps, so the bar does not show full while the work is still open.
    connect(poll_, &QTimer::timeout, this, [this] {
        // setValue also shows the dialog once ShowAfter has passed.
        dialog_->setValue(std::clamp(Done.load(), 0, Steps - 1));
        if (HandedOver) {
            // The enabled button marks the first tick after the handover, so the label is changed
            // just once.
            if (auto* button = dialog_->findChild<QPushButton*>(); button && button->isEnabled()) {
                button->setEnabled(false);
                dialog_->setLabelText("Printing the page…");
            }
        }
    });
    poll_->start();
}

WorkProgress::~WorkProgress() {
    // The dialog belongs to owner, not to this object, so it is deleted here, after the timer that
    // uses it has stopped.
    poll_->stop();
    delete dialog_;
}

void WorkProgress::SetLabel(const QString& label) {
    dialog_->setLabelText(label);
}

QProgressDialog* WorkProgress::Dialog() const {
    return dialog_->isVisible() ? dialog_ : nullptr;
}

} // namespace app
