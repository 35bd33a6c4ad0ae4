// Run control: start, cancel and clear, and the effect-index label.
#include "Quillmarrow_m.h"

#include "OutOfMemory.h"

#include <QLabel>
#include <QRadioButton>

namespace app {

void Quillmarrow_m::cmd_Start_Click() {
    // A click that reaches the button during a run's yield starts nothing: the run's state
    // is the window's, and a second run would share it.
    if (running_)
        return;
    // A press that reaches it while an open, a reduction or a save is at work (an assistive
    // technology's, not held back as input is) runs once that has ended.
    if (work_.DeferWhileBusy([this] { cmd_Start_Click(); }))
        return;
    if (!MakeResultMemory())
        return;
    RunState.CancelRequested = false;
    running_ = true;
    resultHeld_ = ResultHeld::Drawing;
    DescribePanes();
    const bool enoughMemory = RunPattern(Opt[0]->isChecked());
    running_ = false;
    resultHeld_ = ResultHeld::Sketch;
    DescribePanes();

    lblPercent->clear();
    GradientProgressBar1->SetValue(0);
    cmd_Start->SetEnabled(true);
    cmd_Can->SetEnabled(false);
    GradientProgressBar1.Host->setVisible(false);
    cmd_Clear->SetEnabled(true);
    // Disabling the focused ｽﾀｰﾄ (or 中止) left the focus with no control; it comes back to
    // ｽﾀｰﾄ, so a stray Return or Space starts a run rather than reaching 終了. A control the
    // user gave the focus to during the run keeps it.
    if (!focusWidget())
        cmd_Start.Host->setFocus(Qt::OtherFocusReason);
    // A run that ran out of memory on the way has ended as a cancelled one does, keeping what
    // it drew; the result pane's own memory was made before it started.
    if (!enoughMemory)
        ReportFailure("ｽｹｯﾁﾊﾟﾀｰﾝ", lbl_File->text().toStdString(),
            "The picture could not be sketched: " + NotEnoughMemory("finish the sketch"));
}

void Quillmarrow_m::cmd_Can_Click() {
    RunState.CancelRequested = true;
}

void Quillmarrow_m::cmd_Clear_Click() {
    P[1]->Cls();
    P[1]->RemovePicture();
    resultHeld_ = running_ ? ResultHeld::Drawing : ResultHeld::Nothing;
    DescribePanes();
}

void Quillmarrow_m::hsDif_Change() {
    lblDif->setText(QString::number(hsDif->Value()));
}

} // namespace app
