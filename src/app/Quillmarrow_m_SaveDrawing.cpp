// Saving the result beyond BMP and JPEG: as a 1-bit PNG, the companion's bytes for the same
// pixels, on a worker thread under the busy pointer; and traced into SVG or PDF, on a worker
// thread under a progress dialog whose Cancel (or Escape) stops the trace or the writing and
// leaves no file.
#include "Quillmarrow_m.h"

#include "BusyPointer.h"
#include "OutOfMemory.h"
#include "ResultFiles.h"
#include "WorkProgress.h"

#include <cerrno>

namespace app {

platform::FileResult Quillmarrow_m::WriteResultPng(const std::string& path) {
    PaneSnapshot result = P[1]->Snapshot();
    const std::string noMemory = SaveMemoryMessage(result);
    platform::FileResult written;
    if (RanOutOfMemory([&] {
            written = work_.Run([check = options_.BeforePictureAllocation, path, &result] {
                if (!result.HoldsMemory() && check)
                    check(PictureBytes(result.Width(), result.Height()));
                return SaveResultPng(path, result.Pixels());
            });
        }))
        return { false, ENOMEM, noMemory };
    return written;
}

void Quillmarrow_m::F_Save_PNG_Click() {
    if (work_.DeferWhileBusy([this] { F_Save_PNG_Click(); }))
        return;
    const std::optional<std::string> path = AskSavePath(SaveKind::Png);
    if (!path)
        return;
    platform::FileResult written;
    {
        BusyPointer busy;
        written = WriteResultPng(*path);
    }
    if (!written.Ok)
        ReportFailure("ﾌｧｲﾙ名を付けて保存", *path, "The file could not be saved: " + written.Message);
}

platform::FileResult Quillmarrow_m::WriteResultTraced(const std::string& path, SaveKind kind) {
    PaneSnapshot result = P[1]->Snapshot();
    const std::string noMemory = SaveMemoryMessage(result);
    WorkProgress progress(this, "ﾌｧｲﾙ名を付けて保存", "Tracing the drawing…");
    progress_ = &progress;
    struct Forget {
        WorkProgress*& Progress;
        ~Forget() { Progress = nullptr; }
    } forget { progress_ };
    if (ProgressBegun)
        ProgressBegun(progress);
    const TracedKind traced = kind == SaveKind::Svg ? TracedKind::Svg : TracedKind::Pdf;
    platform::FileResult written;
    if (RanOutOfMemory([&] {
            written = work_.RunUnderModalDialog([check = options_.BeforePictureAllocation, path, traced,
                                                    &result, &cancel = progress.Cancel,
                                                    &done = progress.Done] {
                if (!result.HoldsMemory() && check)
                    check(PictureBytes(result.Width(), result.Height()));
                return SaveTracedResult(path, result.Pixels(), traced, &cancel, &done, WorkProgress::Steps);
            });
        }))
        return { false, ENOMEM, noMemory };
    return written;
}

void Quillmarrow_m::SaveTraced(SaveKind kind) {
    const std::optional<std::string> path = AskSavePath(kind);
    if (!path)
        return;
    const platform::FileResult written = WriteResultTraced(*path, kind);
    // A cancel is the user's own doing: nothing to tell.
    if (!written.Ok && written.ErrorNumber != ECANCELED)
        ReportFailure("ﾌｧｲﾙ名を付けて保存", *path, "The file could not be saved: " + written.Message);
}

void Quillmarrow_m::F_Save_SVG_Click() {
    if (work_.DeferWhileBusy([this] { F_Save_SVG_Click(); }))
        return;
    SaveTraced(SaveKind::Svg);
}

void Quillmarrow_m::F_Save_PDF_Click() {
    if (work_.DeferWhileBusy([this] { F_Save_PDF_Click(); }))
        return;
    SaveTraced(SaveKind::Pdf);
}

} // namespace app
