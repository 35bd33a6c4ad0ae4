// One run of the chosen sketch pattern over the panes.
#include "Quillmarrow_m.h"

#include "OutOfMemory.h"
#include "PaneSketchServices.h"

#include <QLabel>

#include <optional>

namespace app {

bool Quillmarrow_m::MakeResultMemory() {
    PicturePane& result = *P[1];
    const int w = result.ScaleWidth();
    const int h = result.ScaleHeight();
    if (result.HoldsMemory() || w <= 0 || h <= 0)
        return true;
    platform::Surface blank;
    const bool outOfMemory = RanOutOfMemory([&] {
        blank = work_.Run(
            [check = options_.BeforePictureAllocation, w, h, background = result.ImageBackground()] {
                if (check)
                    check(PictureBytes(w, h));
                platform::Surface made;
                made.Resize(w, h, background);
                return made;
            });
    });
    if (outOfMemory) {
        ReportFailure("ｽｹｯﾁﾊﾟﾀｰﾝ", lbl_File->text().toStdString(),
            "The picture could not be sketched: " + NotEnoughMemory("sketch it", PictureBytes(w, h)));
        return false;
    }
    result.TakeBlankMemory(std::move(blank));
    return true;
}

bool Quillmarrow_m::RunPattern(bool patternOne) {
    PaneSketchServices services(*this);
    std::optional<sketch::SketchResult> result;
    const bool outOfMemory = RanOutOfMemory([&] {
        result = patternOne ? sketch::SketchPattern1(services, RunState)
                            : sketch::SketchPattern2(services, RunState);
    });
    if (outOfMemory) {
        // The grey levels the engine was making may be half made: they are made afresh.
        RunState.Grey.Columns = 0;
        RunState.Grey.Rows = 0;
    } else if (result->Outcome == sketch::SketchOutcome::TooLarge) {
        Dialogs().ShowError(this, "Quillmarrow", result->Message);
    }
    // What is still pending in the result pane is shown now, not at the next tick; zoomed, with
    // the last columns or rows it drew made now.
    P[1]->SettleView();
    P[1]->FlushRepaint();
    return !outOfMemory;
}

} // namespace app
