// ucScrollbar: a scroll bar drawn by itself. A bounded integer Value between Min and Max,
// shown as two arrow buttons, a track and a draggable thumb, in one of four styles.
//
// The control lives in a host (platform::ControlHost) that delivers its window messages
// through platform::UserControlWindowProc, runs its numbered timers and shows its drawing
// surface. Once its stored properties are read in run mode it hooks its own window and takes
// size, paint, pointer, key, wheel, timer and cancel-mode messages from there. Positions are client
// pixels, rectangles half-open, periods milliseconds. Property sets never fail: an
// out-of-range value is replaced by the nearest allowed one.
#pragma once

#include "AccessibleControl.h"
#include "ControlHost.h"
#include "HostedControl.h"
#include "PropertyBag.h"
#include "Surface.h"
#include "VisualStyleService.h"
#include "WheelSteps.h"
#include "Window.h"

#include <array>
#include <cstdint>
#include <functional>

namespace controls {

class ucScrollbar : public platform::HostedControl,
                    public platform::SubclassTarget,
                    public platform::AccessibleControl {
public:
    // Parts as HitTest reports them and as the pressed part records them.
    enum Part : std::int32_t {
        PartNone = 0,
        PartFirstArrow = 1,
        PartSecondArrow = 2,
        PartFirstTrack = 3,
        PartSecondTrack = 4,
        PartThumb = 5,
    };
    // Part codes passed with OnPaint (the gap has its own code; it is never hit).
    enum PaintPart : std::int32_t {
        PaintFirstArrow = 0,
        PaintSecondArrow = 1,
        PaintFirstTrack = 2,
        PaintSecondTrack = 3,
        PaintGap = 4,
        PaintThumb = 5,
    };
    enum PaintState : std::int32_t { StateNormal = 0, StatePressed = 1, StateHot = 2 };

    // Timer ids on the control's window.
    static constexpr std::uintptr_t DelayTimerId = 1;
    static constexpr std::uintptr_t RepeatTimerId = 2;
    static constexpr std::uintptr_t HoverTimerId = 3;
    static constexpr std::uint32_t HoverPeriod = 25;
    // How far a thumb drag may stray before the thumb goes back: across the bar, along it.
    static constexpr int KeepZoneAcross = 250;
    static constexpr int KeepZoneAlong = 25;
    static constexpr int MinThumbLength = 8;

    // The host outlives the control. visualStyles, when given, draws Style 2 in the
    // platform's visual style; without it Style 2 looks like Style 0.
    explicit ucScrollbar(platform::ControlHost& host, VisualStyleService* visualStyles = nullptr);
    ~ucScrollbar() override;
    ucScrollbar(const ucScrollbar&) = delete;
    ucScrollbar& operator=(const ucScrollbar&) = delete;

    // Events, raised synchronously once the state reflects the change; a handler may set
    // properties of this or another bar.
    std::function<void()> Change;
    std::function<void()> Scroll;
    std::function<void()> ThemeChanged;
    // The host's button and shift masks and client position, passed on by reference.
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)> MouseDown;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)> MouseUp;
    // Style 3 only: once per part per paint, with the surface to draw on, the part rectangle
    // (right and bottom exclusive) and the PaintPart and PaintState codes.
    std::function<void(platform::Surface& lHdc, std::int32_t X1, std::int32_t Y1, std::int32_t X2,
        std::int32_t Y2, std::int32_t ePart, std::int32_t eSTATE)>
        OnPaint;

    // Properties, with their set rules.
    bool Enabled() const; // the state of the control's window
    void SetEnabled(bool New_Enabled);
    std::int32_t Min() const { return min_; }
    void SetMin(std::int32_t New_Min); // above Max becomes Max
    std::int32_t Max() const { return max_; }
    void SetMax(std::int32_t New_Max); // below Min becomes Min
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t New_Value); // limited to [Min, Max]; Change when it moved
    std::int32_t SmallChange() const { return smallChange_; }
    void SetSmallChange(std::int32_t New_SmallChange); // 0 or less becomes 1
    std::int32_t LargeChange() const { return largeChange_; }
    void SetLargeChange(std::int32_t New_LargeChange); // 0 or less becomes 1
    std::int32_t ChangeDelay() const { return changeDelay_; } // ms before auto-repeat
    void SetChangeDelay(std::int32_t New_ChangeDelay); // negative becomes 0
    std::int32_t ChangeFrequency() const { return changeFrequency_; } // ms between repeats
    void SetChangeFrequency(std::int32_t New_ChangeFrequency); // below 25 becomes 25
    std::int32_t Orientation() const { return orientation_; } // 0 vertical, 1 horizontal
    void SetOrientation(std::int32_t New_Orientation);
    std::int32_t Style() const { return style_; } // 0 classic, 1 flat, 2 visual style, 3 user-drawn
    void SetStyle(std::int32_t New_Style);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool New_ShowButtons);
    platform::HWND hWnd() const;
    bool IsXP() const { return isXP_; }
    bool IsThemed() const { return isThemed_; }

    // Value is the default property: reading or assigning the control reads or sets Value.
    operator std::int32_t() const { return value_; }
    ucScrollbar& operator=(std::int32_t New_Value) {
        SetValue(New_Value);
        return *this;
    }

    // Repaint request for the whole control; no state changes.
    void Refresh();
    // A modal message box naming the control and its version.
    void About();

    // Geometry, from the client size and the value model (ucScrollbar_Geometry.cpp).
    // LayoutButtons, then thumb length and position, PlaceThumb and a repaint request.
    void RecalcLayout();
    // Arrows, gap, the track and gap flags and the keep zone from the client size.
    void LayoutButtons();
    // Track length div (range div LargeChange + 1), at least 8; 8 when a divisor is zero.
    std::int32_t ThumbLength() const;
    // The thumb start for Value, halves to even; track start when the range is 0.
    std::int32_t ThumbPosFromValue() const;
    // The value for the current thumb start, halves to even; Min when the thumb fills the track.
    std::int32_t ValueFromThumbPos() const;
    // Track segments and thumb from thumb position and length (only when the track is shown).
    void PlaceThumb();
    // The first part containing (x, y) in the order first arrow, second arrow, first track,
    // second track, thumb; PartNone otherwise (the gap is never hit).
    Part HitTest(int x, int y) const;
    // Steps Value down (up) by amount, limited to Min (Max); true when Value changed. A forced
    // step repaints even when nothing changed.
    bool StepDown(std::int32_t amount, bool force);
    bool StepUp(std::int32_t amount, bool force);
    // Moves the value to next (already limited to the range), repainting when forced.
    bool StepTo(std::int64_t next, bool force);

    // The laid-out parts and state, for painting and for tests.
    const platform::Rect& FirstArrowRect() const { return firstArrow_; }
    const platform::Rect& SecondArrowRect() const { return secondArrow_; }
    const platform::Rect& FirstTrackRect() const { return firstTrack_; }
    const platform::Rect& SecondTrackRect() const { return secondTrack_; }
    const platform::Rect& ThumbRect() const { return thumb_; }
    const platform::Rect& GapRect() const { return gap_; }
    const platform::Rect& KeepZone() const { return keepZone_; }
    bool TrackShown() const { return trackShown_; }
    bool GapShown() const { return gapShown_; }
    std::int32_t CurrentThumbLength() const { return thumbLength_; }
    std::int32_t ThumbPos() const { return thumbPos_; }
    std::int32_t TrackStart() const;
    std::int32_t TrackEnd() const;
    std::int64_t Range() const { return range_; } // Max - Min, kept by the Min and Max sets
    Part PressedPart() const { return pressedPart_; }
    // Pressed flags by Part (1..5) and hot flags for the two arrows and the thumb.
    bool IsPressed(Part part) const;
    bool IsHot(Part part) const;
    bool IsHooked() const { return hook_.IsHooked(); }

    // Painting (ucScrollbar_Paint.cpp). Paints every part in the current Style; never
    // changes state.
    void DrawBar(platform::Surface& surface);
    // Flat arrow in direction DFCS_SCROLLUP..RIGHT; mode 0 normal, 1 pressed, 2 hot.
    static void DrawFlatArrow(
        platform::Surface& surface, const platform::Rect& r, unsigned direction, int mode);
    // One visual-style part of className into r; false when nothing was drawn.
    bool DrawThemePart(platform::Surface& surface, const std::string& className, int part, int state,
        const platform::Rect& r);
    void DetectVisualStyles();
    bool VisualStyleActive() const;
    // The track's 8x8 pattern: rows alternating 0xAA and 0x55, the first 0xAA.
    static platform::PatternBrush CheckerBrush();

    // HostedControl
    void InitProperties() override;
    void ReadProperties(const platform::PropertyBag& bag) override;
    void WriteProperties(platform::PropertyBag& bag) const override;
    void UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;
    void UserControl_Resize() override;
    void UserControl_Paint() override;

    // AccessibleControl (ucScrollbar_Accessible.cpp): a scroll bar with its range and value;
    // a value set from outside steps there as a key does and raises Change when it moved.
    platform::AccessibleRole AccessibleRoleOf() const override;
    bool HasAccessibleValue() const override { return true; }
    std::int32_t AccessibleValue() const override { return value_; }
    std::int32_t AccessibleMinimum() const override { return min_; }
    std::int32_t AccessibleMaximum() const override { return max_; }
    std::int32_t AccessibleStep() const override { return smallChange_; }
    bool SetAccessibleValue(std::int32_t value) override;

    // SubclassTarget: the hook's entry; hosts do not call it.
    void zSubclass_Proc(bool bBefore, bool& bHandled, platform::LRESULT& lReturn, platform::HWND lHWnd,
        std::uint32_t& uMsg, platform::WPARAM& wParam, platform::LPARAM& lParam) override;

private:
    bool Horizontal() const { return orientation_ == 1; }
    int Along(int x, int y) const { return Horizontal() ? x : y; }
    void Repaint();
    void RaiseChange();
    void RaiseScroll();
    void Reported(const char* name);
    void ApplyLoadedGeometry();
    void InstallHook();

    // Keys and the wheel (ucScrollbar_Keyboard.cpp): the arrow keys step by SmallChange, Page
    // Up and Page Down by LargeChange, Home and End go to Min and Max; a wheel notch steps by
    // the host's wheel lines times SmallChange. Each raises Change as an arrow or track press.
    void OnKeyDown(platform::WPARAM key);
    void OnWheel(int delta, bool horizontalWheel);

    // Input (ucScrollbar_Input.cpp).
    void OnPress(platform::WPARAM keyState, int x, int y);
    void OnPointerMove(platform::WPARAM keyState, int x, int y);
    void DragStep();
    void OnRelease();
    void OnTimer(std::uintptr_t id);
    void OnRepeatTick();
    void OnHoverTick();
    void RestartTimer(std::uintptr_t id, std::int32_t milliseconds);
    void StopTimer(std::uintptr_t id);
    bool& PressedFlag(Part part);
    bool* HotFlag(Part part);
    const platform::Rect& PartRect(Part part) const;

    // Painting helpers (ucScrollbar_Paint.cpp).
    void DrawClassic(platform::Surface& surface, bool enabled);
    void DrawFlat(platform::Surface& surface, bool enabled);
    void DrawThemed(platform::Surface& surface, bool enabled);
    void DrawUser(platform::Surface& surface);
    void FillTrack(platform::Surface& surface, const platform::Rect& r, bool pressed) const;
    unsigned FirstArrowDirection() const;
    unsigned SecondArrowDirection() const;

    platform::ControlHost& host_;
    VisualStyleService* visualStyles_;
    platform::WindowHook hook_;
    platform::PatternBrush checker_;

    // Stored properties.
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t value_ = 0;
    std::int32_t smallChange_ = 1;
    std::int32_t largeChange_ = 10;
    std::int32_t changeDelay_ = 500;
    std::int32_t changeFrequency_ = 50;
    std::int32_t orientation_ = 0;
    std::int32_t style_ = 0;
    bool showButtons_ = true;
    bool isXP_ = false;
    bool isThemed_ = false;

    // Derived state and geometry.
    std::int64_t range_ = 100;
    platform::Rect firstArrow_;
    platform::Rect secondArrow_;
    platform::Rect firstTrack_;
    platform::Rect secondTrack_;
    platform::Rect thumb_;
    platform::Rect gap_;
    platform::Rect keepZone_;
    bool trackShown_ = false;
    bool gapShown_ = false;
    std::int32_t thumbLength_ = MinThumbLength;
    std::int32_t thumbPos_ = 0;

    // Pointer state.
    Part pressedPart_ = PartNone;
    std::array<bool, 6> pressed_ {}; // by Part; index 0 unused
    bool hotFirstArrow_ = false;
    bool hotSecondArrow_ = false;
    bool hotThumb_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragOffset_ = 0;
    std::int32_t dragStartValue_ = 0;
    // Wheel turns towards Max (positive) or Min, into lines.
    platform::WheelSteps wheelSteps_;
};

} // namespace controls
