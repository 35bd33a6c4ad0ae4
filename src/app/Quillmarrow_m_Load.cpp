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

// The viewports stand ViewportMargin pixels from the client's left edge, from each other and
// from its right edge (one more there when the client width is odd).
constexpr int ViewportMargin = 8;
// Room above the viewports (the control groups, down to the frames' design top of 68) and
// below them.
constexpr int ViewportTop = 68;
constexpr int ViewportBottomMargin = 12;
// A scroll bar's thickness, and its distance from the frame's outer right or bottom edge: the
// bar and the frame's sunken border on both sides, so the bars sit flush inside the border.
constexpr int BarThickness = 16;
constexpr int BarInset = BarThickness + 2 * SunkenPictureBox::Border;
// cmd_End's left, counted back from the run strip's right end: its 65 pixels and a margin of 8.
constexpr int EndButtonInset = 73;
// The space between neighbouring controls of the run strip.
constexpr int StripGap = 4;
// The taskbar's share of the screen's height, which the window leaves free.
constexpr int TaskbarTwips = 520;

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
        = static_cast<int>(platform::RoundHalfEven(platform::PixelsFromTwips(screen.Height - TaskbarTwips)));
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

    // The settings first: the effect index below comes from them.
    if (!options_.SettingsFile.empty())
        Quillmarrow_B::SetSettingsFile(options_.SettingsFile);
    Quillmarrow_B::LoadSettings();

    // The window fills the screen's width and its height less the taskbar's, at the top-left.
    SizeToScreen();

    // The panes at their frames' origin.
    P[0]->Move(0, 0);
    P[1]->Move(0, 0);

    // Two equal viewports side by side.
    const int clientWidth = client_->width();
    const int clientHeight = client_->height();
    const int w = (clientWidth - 3 * ViewportMargin) / 2;
    SetWidth(Pic_Base[0], w);
    SetWidth(Pic_Base[1], w);
    SetLeft(Pic_Base[1], ViewportMargin + w + ViewportMargin);

    // Frame heights, and each frame's bars and corner filler along its inner edges.
    for (int i = 0; i < 2; ++i) {
        SetHeight(Pic_Base[i], clientHeight - ViewportTop - ViewportBottomMargin);
        const int frameWidth = Pic_Base[i]->width();
        const int frameHeight = Pic_Base[i]->height();
        MoveSize(VScrollbar[i].Host, frameWidth - BarInset, 0, BarThickness, frameHeight - BarInset);
        MoveSize(HScrollbar[i].Host, 0, frameHeight - BarInset, frameWidth - BarInset, BarThickness);
        MoveSize(Cmd_D[i], frameWidth - BarInset, frameHeight - BarInset, BarThickness, BarThickness);
        VScrollbar[i].Host->setVisible(false);
        HScrollbar[i].Host->setVisible(false);
        Cmd_D[i]->setVisible(false);
    }

    // The effect index, clamped by its scroll bar, and its label.
    hsDif->SetValue(Quillmarrow_B::DifValue);
    lblDif->setText(QString::number(hsDif->Value()));

    // The run strip takes a pane's width; its right-hand controls follow its end.
    SetWidth(Pic_B, Pic_Base[1]->width());
    SetWidth(Shape, Pic_B->width());
    SetLeft(lblPercent, cmd_Can.Host->x() + cmd_Can.Host->width() + StripGap);
    SetLeft(cmd_End.Host, Shape->width() - EndButtonInset);
    SetLeft(cmd_Clear.Host, cmd_End.Host->x() - cmd_Clear.Host->width() - StripGap);
    lblPercent->clear();
    SetWidth(GradientProgressBar1.Host, cmd_Clear.Host->x() - GradientProgressBar1.Host->x() - StripGap);

    // No picture yet: both panes hidden and no size shown.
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
