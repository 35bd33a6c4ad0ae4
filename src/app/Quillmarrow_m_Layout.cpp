/*
 * Supplies the window's starting geometry and control settings as fixed data. One table holds a
 * rectangle per control, and lookups by name scan it and hand back references into it. Property
 * bags are instead built afresh on each call, through one helper for scroll bars and one for push
 * buttons. Nothing here changes after it is built; Form_Load later resizes several of these
 * controls to fit the screen.
 */
#include "Quillmarrow_m_Layout.h"

#include "Font.h"

#include <cassert>
#include <cstdint>

namespace app {

namespace {

platform::PropertyBag ScrollbarProperties(bool enabled, std::int64_t orientation, std::int64_t style,
    std::int64_t min, std::int64_t max, std::int64_t value) {
    platform::PropertyBag bag;
    bag.Set("Enabled", enabled);
    bag.Set("Min", min);
    bag.Set("Max", max);
    bag.Set("Value", value);
    // The braces give the literal the same 64-bit type as the parameters stored around it.
    bag.Set("SmallChange", std::int64_t { 1 });
    bag.Set("LargeChange", std::int64_t { 10 });
    bag.Set("Orientation", orientation);
    bag.Set("Style", style);
    return bag;
}

platform::PropertyBag ButtonProperties(const std::string& caption, bool enabled) {
    platform::PropertyBag bag;
    bag.Set("Caption", caption);
    bag.Set("Enabled", enabled);
    bag.Set("Font", platform::JapaneseUiFont());
    return bag;
}

} // namespace

const std::vector<ControlPlacement>& DesignLayout() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. Form_Load replaces the Pic_Base widths (a client 1920 wide gives (1920 - 24) / 2 =
    // 948 each) but keeps their top of 68, which must therefore match its ViewportTop. Likewise
    // cmd_End's width of 65 is counted in EndButtonInset.
    static const std::vector<ControlPlacement> layout = {
        { "Frame(0)", "window", 8, 4, 233, 57 },
        { "VS_Stretch", "Frame(0)", 12, 20, 69, 17 },
        { "lbl_Stretch", "Frame(0)", 12, 40, 70, 13 },
        { "lbl_Size_S", "Frame(0)", 92, 28, 79, 13 },
        { "cmd_Stretch", "Frame(0)", 176, 20, 49, 29 },
        { "Frame(1)", "window", 244, 4, 93, 57 },
        { "hsDif", "Frame(1)", 12, 20, 69, 17 },
        { "lblDif", "Frame(1)", 12, 40, 69, 13 },
        { "Frame(2)", "window", 340, 4, 165, 57 },
        { "Opt(0)", "Frame(2)", 12, 16, 69, 17 },
        { "Opt(1)", "Frame(2)", 12, 36, 69, 17 },
        { "cmd_Start", "Frame(2)", 84, 20, 73, 29 },
        { "Pic_B", "window", 512, 8, 441, 61 },
        { "Shape", "Pic_B", 0, 2, 433, 51 },
        { "cmd_Can", "Pic_B", 8, 16, 65, 29 },
        { "lblPercent", "Pic_B", 76, 24, 57, 17 },
        { "GradientProgressBar1", "Pic_B", 136, 20, 141, 21 },
        { "cmd_Clear", "Pic_B", 292, 16, 65, 29 },
        { "cmd_End", "Pic_B", 360, 16, 65, 29 },
        { "Pic_Orgn", "window", 584, 224, 93, 85 },
        { "Image1", "window", 572, 120, 32, 32 },
        { "Image2", "window", 572, 164, 32, 32 },
        { "Pic_Base(0)", "window", 8, 68, 265, 233 },
        { "Pic_Base(1)", "window", 284, 68, 261, 233 },
        { "P(0)", "Pic_Base(0)", 4, 8, 233, 197 },
        { "P(1)", "Pic_Base(1)", 12, 8, 224, 198 },
        { "HScrollbar(0)", "Pic_Base(0)", 0, 212, 229, 16 },
        { "HScrollbar(1)", "Pic_Base(1)", 0, 212, 229, 16 },
        { "VScrollbar(0)", "Pic_Base(0)", 244, 0, 16, 169 },
        { "VScrollbar(1)", "Pic_Base(1)", 240, 0, 16, 205 },
        { "Cmd_D(0)", "Pic_Base(0)", 244, 212, 16, 16 },
        { "Cmd_D(1)", "Pic_Base(1)", 240, 212, 16, 16 },
        { "lbl_File", "window", 8, 356, 289, 17 },
    };
    return layout;
}

const ControlPlacement& DesignPlacement(std::string_view name) {
    for (const ControlPlacement& p : DesignLayout())
        if (p.Name == name)
            return p;
    // With NDEBUG defined the assert vanishes and the lookup falls through to the empty entry.
    assert(false && "no such control in the design layout");
    // Static, because the caller receives a reference that must outlive this call.
    static const ControlPlacement none;
    return none;
}

platform::PropertyBag StoredProperties(std::string_view name) {
    // Starts disabled at 100, full size; opening a picture enables it.
    if (name == "VS_Stretch")
        return ScrollbarProperties(false, 1, 1, 10, 100, 100);
    if (name == "hsDif")
        return ScrollbarProperties(false, 1, 1, 1, 111, 1);
    // The 100 is provisional: LayoutViewScrollbars sets the real maximum, such as 800 - 600 + 16 =
    // 216 for an 800-pixel pane in a 600-pixel frame with both bars showing.
    if (name == "HScrollbar(0)" || name == "HScrollbar(1)")
        return ScrollbarProperties(true, 1, 2, 0, 100, 0);
    // Orientation 0 goes with the tall bars, 1 with the wide ones, VS_Stretch included.
    if (name == "VScrollbar(0)" || name == "VScrollbar(1)")
        return ScrollbarProperties(true, 0, 2, 0, 100, 0);
    if (name == "cmd_Stretch")
        return ButtonProperties("縮小", false);
    if (name == "cmd_Start")
        return ButtonProperties("ｽﾀｰﾄ", false);
    if (name == "cmd_Can")
        return ButtonProperties("中止", false);
    if (name == "cmd_Clear")
        return ButtonProperties("ｸﾘｱ", false);
    // The one button enabled from the start, so the window can be left before a picture is opened.
    if (name == "cmd_End")
        return ButtonProperties("終了", true);
    if (name == "GradientProgressBar1") {
        platform::PropertyBag bag;
        bag.Set("BorderStyle", std::int64_t { 5 });
        return bag;
    }
    return {};
}

} // namespace app
