// One run of the chosen sketch pattern over the panes.
#include "Quillmarrow_m.h"

#include "PaneSketchServices.h"

namespace app {

void Quillmarrow_m::RunPattern(bool patternOne) {
    PaneSketchServices services(*this);
    const sketch::SketchResult result = patternOne ? sketch::SketchPattern1(services, RunState)
                                                   : sketch::SketchPattern2(services, RunState);
    if (result.Outcome == sketch::SketchOutcome::TooLarge)
        Dialogs().ShowError(this, "Quillmarrow", result.Message);
    // What is still pending in the result pane is shown now, not at the next tick.
    P[1]->FlushRepaint();
}

} // namespace app
