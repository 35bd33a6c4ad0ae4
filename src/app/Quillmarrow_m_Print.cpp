// Printing the result: Qt's print dialog, then the drawing on the page on a worker thread under
// a progress dialog whose Cancel (or Escape) stops it until the page goes to the printer.
#include "Quillmarrow_m.h"

#include "OutOfMemory.h"
#include "ResultPrint.h"
#include "WorkProgress.h"

#include <QPrinter>

#include <cerrno>

namespace app {

// Prints a snapshot of the result pane: the click handler asks for a printer, then this method
// draws on a worker thread while a modal dialog shares its cancel, hand-over and progress state
// with the drawing. Failures come back as a FileResult, which the handler reports.
platform::FileResult Quillmarrow_m::PrintResult(QPrinter& printer) {
    PaneSnapshot result = P[1]->Snapshot();
    const std::string noMemory = SaveMemoryMessage(result);
    WorkProgress progress(this, "印刷", "Preparing the page…");
    progress_ = &progress;
    // Declared after progress, so it is destroyed first: progress_ is null again before the dialog
    // goes, on every return or exception.
    struct Forget {
        WorkProgress*& Progress;
        ~Forget() { Progress = nullptr; }
    } forget { progress_ };
    if (ProgressBegun)
        ProgressBegun(progress);
    platform::FileResult printed;
    if (RanOutOfMemory([&] {
            printed = work_.RunUnderModalDialog(
                [check = options_.BeforePictureAllocation, &printer, &result, &progress] {
                    // The check comes before Pixels() and only for a snapshot without memory of
                    // its own.
                    if (!result.HoldsMemory() && check)
                        check(PictureBytes(result.Width(), result.Height()));
                    return PrintResultOn(printer, result.Pixels(), &progress.Cancel, &progress.HandedOver,
                        &progress.Done, WorkProgress::Steps);
                });
        }))
        return { false, ENOMEM, noMemory };
    return printed;
}

void Quillmarrow_m::F_Print_Click() {
    if (work_.DeferWhileBusy([this] { F_Print_Click(); }))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName("Quillmarrow");
    if (!Dialogs().AskPrint(this, printer))
        return;
    const platform::FileResult printed = PrintResult(printer);
    // ECANCELED ends quietly; other failures name the output file, or the printer when no file is
    // set.
    if (!printed.Ok && printed.ErrorNumber != ECANCELED) {
        const QString file = printer.outputFileName();
        ReportFailure("印刷", file.isEmpty() ? printer.printerName().toStdString() : file.toStdString(),
            "The drawing could not be printed: " + printed.Message);
    }
}

} // namespace app
