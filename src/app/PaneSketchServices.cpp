/*
 * Carries the engine's reads, writes and progress to the window's controls, with P[0] as the
 * source pane and P[1] as the result. Writes made directly through ResultBuffer go between
 * ResultAboutToChange and ResultChanged, as the pane cannot notice them itself. Yield lets events
 * in, at a rate limited by the window's clock.
 */
#include "PaneSketchServices.h"

#include "Quillmarrow_m.h"

#include <QCoreApplication>
#include <QLabel>

namespace app {

platform::Size PaneSketchServices::SourceSize() {
    return { window_.P[0]->ScaleWidth(), window_.P[0]->ScaleHeight() };
}

std::int32_t PaneSketchServices::SourcePixel(int x, int y) {
    return static_cast<std::int32_t>(window_.P[0]->Point(x, y));
}

// The generation goes along with the pixels, so that their reader can tell when the picture has
// been replaced.
sketch::SourcePixels PaneSketchServices::SourceBuffer() {
    const PicturePane& pane = *window_.P[0];
    const platform::Surface& image = pane.Image();
    return { image.Bits(), image.Width(), image.Height(), image.Width(), pane.Generation() };
}

void PaneSketchServices::ClearResult() {
    window_.P[1]->Cls();
}

void PaneSketchServices::SetResultPixel(int x, int y, platform::Color colour) {
    window_.P[1]->SetPixel(x, y, colour);
}

sketch::ResultPixels PaneSketchServices::ResultBuffer() {
    platform::Surface& image = window_.P[1]->RunImage();
    return { image.Bits(), image.Width(), image.Height(), image.Width() };
}

void PaneSketchServices::ResultChanged(const platform::Rect& area) {
    window_.P[1]->ImageChanged(area);
}

void PaneSketchServices::ResultAboutToChange(const platform::Rect& area) {
    window_.P[1]->BeforeWrite(area);
}

int PaneSketchServices::EffectIndex() {
    return window_.hsDif->Value();
}

// The pointer stays the same from call to call; the value behind it moves only when this is called
// again.
const int* PaneSketchServices::EffectIndexValue() {
    effectIndex_ = window_.hsDif->Value();
    return &effectIndex_;
}

void PaneSketchServices::SetPercentCaption(const std::string& caption) {
    window_.lblPercent->setText(QString::fromStdString(caption));
}

void PaneSketchServices::SetProgressValue(int value) {
    window_.GradientProgressBar1->SetValue(value);
}

void PaneSketchServices::SetProgressVisible(bool visible) {
    window_.GradientProgressBar1.Host->setVisible(visible);
}

void PaneSketchServices::SetStartEnabled(bool enabled) {
    window_.cmd_Start->SetEnabled(enabled);
}

void PaneSketchServices::SetCancelEnabled(bool enabled) {
    window_.cmd_Can->SetEnabled(enabled);
}

void PaneSketchServices::SetClearEnabled(bool enabled) {
    window_.cmd_Clear->SetEnabled(enabled);
}

// After a pass that ended at 5,000,000 ns, a yield at 5,400,000 is not due and one at 6,000,000
// is.
bool PaneSketchServices::PassDue() const {
    return window_.YieldHook || !lastPassNs_ || window_.PassClockNs() - *lastPassNs_ >= PassIntervalNs;
}

bool PaneSketchServices::YieldProcessesEvents() {
    passDecided_ = true;
    passDue_ = PassDue();
    return passDue_;
}

void PaneSketchServices::Yield() {
    // Keeps to what YieldProcessesEvents() answered, however much time has passed since.
    const bool due = passDecided_ ? passDue_ : PassDue();
    // An answer serves one Yield(); without a new question the next one looks at the clock itself.
    passDecided_ = false;
    if (!due)
        return;
    if (window_.YieldHook)
        window_.YieldHook();
    QCoreApplication::processEvents();
    // Read after the events, so that a slow pass does not use up the interval and make the next
    // yield due at once.
    lastPassNs_ = window_.PassClockNs();
}

} // namespace app
