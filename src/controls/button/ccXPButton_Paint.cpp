// ccXPButton: painting the face for one look onto the host's surface, from scratch every
// time: border, softened corners, highlight and shadow rows, gradient ring and face (or the
// flat face), caption, focus rectangle, and the rounded window shape.
#include "ccXPButton.h"

#include "Numbers.h"
#include "Region.h"

namespace controls {

using platform::Color;
using platform::Rect;

namespace {
constexpr Color kFaceTop = 0x00FBFCFC;
constexpr Color kFaceBottom = 0x00E6EBEC;
constexpr Color kFlatDisabled = 0x00EAF4F5;
constexpr Color kFlatPressed = 0x00DEE3E7;
constexpr Color kDisabledCaption = 0x0092A1A1;

int Index(ButtonState S) {
    return static_cast<int>(S);
}
} // namespace

void ccXPButton::InitFaceColors() {
    // By look: Disabled, Normal, Focused, Hot, Pressed; 0 where a look draws no such part.
    EdgeColor = { 0x00BAC7C9, 0x00743C00, 0x00743C00, 0x00743C00, 0x00743C00 };
    Highlight1Color = { 0, 0x00FFFFFF, 0x00FFE7CE, 0x00CEF3FF, 0 };
    Highlight2Color = { 0, 0x00FEFEFE, 0x00F7D7BD, 0x008CDBFF, 0 };
    Shadow1Color = { 0, 0x00D6DFE2, 0x00E7AE8C, 0x0031B2FF, 0 };
    Shadow2Color = { 0, 0x00C5D0D6, 0x00EF826B, 0x000096E6, 0 };
    CornerNearColor = { 0x008CB1C4, 0x00845521, 0x00845521, 0x00845521, 0x00845521 };
    CornerOuterColor = { 0x00BDC7CE, 0x00AD967B, 0x00AD967B, 0x00AD967B, 0x00AD967B };
    CornerInnerColor = { 0x008CB1C4, 0x00A57D52, 0x00A57D52, 0x00A57D52, 0x00A57D52 };
    RingTopColor = { 0, 0x00FBFCFC, 0x00F7D3BD, 0x009CDFE1, 0 };
    RingBottomColor = { 0, 0x00E6EBEC, 0x00E7AE8C, 0x0030B6FF, 0 };
}

void ccXPButton::ShowIfChanged(ButtonState S) {
    if (DrawState != S)
        DrawButton(S);
}

void ccXPButton::DrawLine(int x1, int y1, int x2, int y2, Color colour) {
    platform::Surface& surface = host_.PaintSurface();
    surface.MoveTo(x1, y1);
    surface.LineTo(x2, y2, colour);
}

void ccXPButton::FillBox(const Rect& rect, Color colour) {
    host_.PaintSurface().FillRect(rect, colour);
}

void ccXPButton::DrawGradient(const Rect& rect, Color topColour, Color bottomColour) {
    // The bottom row is painted too, so n + 1 rows from the bottom up; a span of zero rows
    // has no step and draws nothing.
    const int n = rect.Bottom - rect.Top;
    if (n <= 0)
        return;
    auto channels = [](Color c) {
        return std::array<int, 3> { static_cast<int>(c & 255), static_cast<int>((c / 256) & 255),
            static_cast<int>((c & 0xFF0000) / 65536) };
    };
    const auto a = channels(topColour);
    const auto b = channels(bottomColour);
    // The step is kept in single precision; that is what makes an exact half-way value come
    // out slightly larger, and it decides the rounding of such rows.
    std::array<float, 3> step {};
    for (int c = 0; c < 3; ++c)
        step[c] = static_cast<float>(static_cast<double>(a[c] - b[c]) / n);
    for (int i = 0; i <= n; ++i) {
        std::array<int, 3> value {};
        for (int c = 0; c < 3; ++c)
            value[c] = static_cast<int>(platform::RoundHalfEven(b[c] + static_cast<double>(step[c]) * i));
        const int y = rect.Bottom - i;
        DrawLine(rect.Left, y, rect.Right, y, platform::Rgb(value[0], value[1], value[2]));
    }
}

void ccXPButton::DrawButton(ButtonState S) {
    if (DrawSuspended)
        return;
    DrawState = S;
    platform::Surface& surface = host_.PaintSurface();
    const platform::Size client = host_.ClientSize();
    const int w = client.Width;
    const int h = client.Height;
    const int s = Index(S);

    surface.Clear(platform::TranslateColorOrBlack(platform::SystemColorRef(platform::COLOR_BTNFACE)));

    DrawLine(3, 0, w - 3, 0, EdgeColor[s]);
    DrawLine(0, 3, 0, h - 3, EdgeColor[s]);
    DrawLine(3, h - 1, w - 3, h - 1, EdgeColor[s]);
    DrawLine(w - 1, 3, w - 1, h - 3, EdgeColor[s]);

    if (S == ButtonState::Normal || S == ButtonState::Focused || S == ButtonState::Hot) {
        DrawGradient({ 1, 3, w - 1, h - 2 }, RingTopColor[s], RingBottomColor[s]);
        DrawGradient({ 3, 3, w - 3, h - 3 }, kFaceTop, kFaceBottom);
        DrawLine(1, 1, w, 1, Highlight1Color[s]);
        DrawLine(1, 2, w, 2, Highlight2Color[s]);
        DrawLine(1, h - 3, w, h - 3, Shadow1Color[s]);
        DrawLine(2, h - 2, w - 1, h - 2, Shadow2Color[s]);
    } else {
        FillBox({ 1, 1, w - 1, h - 1 }, S == ButtonState::Disabled ? kFlatDisabled : kFlatPressed);
    }

    const Color outer = CornerOuterColor[s];
    const Color nearColor = CornerNearColor[s];
    const Color inner = CornerInnerColor[s];
    struct CornerPixel {
        int X, Y;
        Color C;
    };
    const CornerPixel corners[] = {
        { 0, 1, outer },
        { 0, 2, nearColor },
        { 1, 0, outer },
        { 1, 1, inner },
        { 2, 0, nearColor },
        { w - 1, 1, outer },
        { w - 1, 2, nearColor },
        { w - 2, 0, outer },
        { w - 2, 1, inner },
        { w - 3, 0, nearColor },
        { 0, h - 2, outer },
        { 0, h - 3, nearColor },
        { 1, h - 1, outer },
        { 1, h - 2, inner },
        { 2, h - 1, nearColor },
        { w - 1, h - 2, outer },
        { w - 1, h - 3, nearColor },
        { w - 2, h - 1, outer },
        { w - 2, h - 2, inner },
        { w - 3, h - 1, nearColor },
    };
    for (const auto& p : corners)
        surface.SetPixel(p.X, p.Y, p.C);

    // The region excludes its right and bottom edges, so (w + 1) x (h + 1) with 3 x 3
    // corners cuts exactly the four corner pixels. Renewed on every draw to follow resizes.
    host_.SetWindowRegion(platform::Region::RoundRect(0, 0, w + 1, h + 1, 3, 3));

    // Text drawing may reach code that asks for a redraw; such requests are dropped.
    DrawSuspended = true;
    const Rect textRect { 3, 3, w - 3, h - 3 };
    surface.SetTextColor(enabled_ ? platform::TranslateColorOrBlack(foreColor_) : kDisabledCaption);
    surface.SetBkMode(platform::BackgroundMode::Transparent);
    surface.DrawText(
        caption_, textRect, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
    if (HasFocus && focusRect_ && s >= Index(ButtonState::Focused)) {
        surface.SetTextColor(platform::Black);
        surface.DrawFocusRect(textRect);
    }
    DrawSuspended = false;

    host_.Invalidate();
}

} // namespace controls
