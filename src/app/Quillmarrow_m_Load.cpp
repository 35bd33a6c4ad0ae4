// Start-up and shutdown: the settings are read, the window is sized to the screen and the
// two viewports are laid out from the client size; closing writes the settings back.
#include "Quillmarrow_m.h"

#include "FormWidgets.h"
#include "Numbers.h"
#include "Quillmarrow_B.h"
#include "Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace app {

namespace {

// A negative size is refused by a control, which then keeps its previous size.
void SetWidth(QWidget* widget, int width) {
    if (width >= 0)
        widget->resize(width, widget->height());
}

void SetHeight(QWidget* widget, int height) {
    if (height >= 0)
        widget->resize(widget->width(), height);
}

void SetLeft(QWidget* widget, int left) {
    widget->move(left, widget->y());
}

// Moves and sizes a control; a negative size skips the sizing but not the move.
void MoveSize(QWidget* widget, int left, int top, int width, int height) {
    widget->move(left, top);
    if (width >= 0 && height >= 0)
        widget->resize(width, height);
}

} // namespace

void Quillmarrow_m::SizeToScreen() {
    platform::Size screen;
    if (options_.ScreenTwips) {
        screen = *options_.ScreenTwips;
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screen = { static_cast<int>(platform::TwipsFromPixels(s->geometry().width())),
            static_cast<int>(platform::TwipsFromPixels(s->geometry().height())) };
    }
    const int outerWidth = static_cast<int>(platform::RoundHalfEven(platform::PixelsFromTwips(screen.Width)));
    const int outerHeight
        = static_cast<int>(platform::RoundHalfEven(platform::PixelsFromTwips(screen.Height - 520)));
    // The outer size includes the window manager's frame, known once the window is shown
    // (nothing before that).
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize inner(std::max(0, outerWidth - frame.width()), std::max(0, outerHeight - frame.height()));
    setFixedSize(inner);
    move(0, 0);
    if (layout())
        layout()->activate();
}

void Quillmarrow_m::Form_Load() {
    if (loaded_)
        return;
    loaded_ = true;

    // 1. Settings.
    if (!options_.SettingsFile.empty())
        Quillmarrow_B::SetSettingsFile(options_.SettingsFile);
    Quillmarrow_B::LoadSettings();

    // 2. The window fills the screen's width and its height less 520 twips, at the top-left.
    SizeToScreen();

    // 3. The panes at their frames' origin.
    P[0]->Move(0, 0);
    P[1]->Move(0, 0);

    // 4, 5. Two equal viewports side by side.
    const int clientWidth = client_->width();
    const int clientHeight = client_->height();
    const int w = (clientWidth - 24) / 2;
    SetWidth(Pic_Base[0], w);
    SetWidth(Pic_Base[1], w);
    SetLeft(Pic_Base[1], w + 16);

    // 6. Frame heights, and each frame's bars and corner filler along its inner edges.
    for (int i = 0; i < 2; ++i) {
        SetHeight(Pic_Base[i], clientHeight - 80);
        const int frameWidth = Pic_Base[i]->width();
        const int frameHeight = Pic_Base[i]->height();
        MoveSize(VScrollbar[i].Host, frameWidth - 20, 0, 16, frameHeight - 20);
        MoveSize(HScrollbar[i].Host, 0, frameHeight - 20, frameWidth - 20, 16);
        MoveSize(Cmd_D[i], frameWidth - 20, frameHeight - 20, 16, 16);
        VScrollbar[i].Host->setVisible(false);
        HScrollbar[i].Host->setVisible(false);
        Cmd_D[i]->setVisible(false);
    }

    // 7, 8. The effect index, clamped by its scroll bar.
    hsDif->SetValue(Quillmarrow_B::DifValue);
    lblDif->setText(QString::number(hsDif->Value()));

    // 9 to 14. The run strip takes a pane's width; its right-hand controls follow its end.
    SetWidth(Pic_B, Pic_Base[1]->width());
    SetWidth(Shape, Pic_B->width());
    SetLeft(lblPercent, cmd_Can.Host->x() + cmd_Can.Host->width() + 4);
    SetLeft(cmd_End.Host, Shape->width() - 73);
    SetLeft(cmd_Clear.Host, cmd_End.Host->x() - cmd_Clear.Host->width() - 4);
    lblPercent->clear();
    SetWidth(GradientProgressBar1.Host, cmd_Clear.Host->x() - GradientProgressBar1.Host->x() - 4);

    // 15, 16.
    P[0]->setVisible(false);
    P[1]->setVisible(false);
    lbl_Size_S->clear();
}

void Quillmarrow_m::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    // A run in progress stops at its next yield.
    RunState.CancelRequested = true;
    const std::string& file = Quillmarrow_B::SettingsFile();
    Quillmarrow_B::PutIniString(
        Quillmarrow_B::SettingsSection, Quillmarrow_B::ImgPathKey, Quillmarrow_B::ImgPath, file);
    Quillmarrow_B::PutIniString(Quillmarrow_B::SettingsSection, Quillmarrow_B::DifKey,
        Quillmarrow_B::FormatDif(hsDif->Value()), file);
    Quillmarrow_B::PutIniString(
        Quillmarrow_B::SettingsSection, Quillmarrow_B::PutPathKey, Quillmarrow_B::PutPath, file);
}

} // namespace app
