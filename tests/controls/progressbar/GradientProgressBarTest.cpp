// The progress bar's behaviour: value and range, what each property set redraws,
// persistence, the lifecycle before the stored properties are read, resize and the mouse.
#include "ProgressBarTestSupport.h"

#include <functional>
#include <limits>
#include <ostream>

using namespace progressbar_test;
using controls::GradientProgressBar;
using platform::MK_LBUTTON;
using platform::MK_RBUTTON;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;

namespace {

constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Style 5 keeps 2 pixels free on each side, so a 141 x 21 control holds a bar of 137 x 17.
std::vector<StoredProperty> Style5() {
    return { { "BorderStyle", std::int64_t { 5 } } };
}

} // namespace

// Value and range.

TEST(ClampValue, NearestValueInsideTheRange) {
    struct Case {
        std::int32_t Min, Max, V, Expected;
    };
    const Case cases[] = {
        { 0, 100, 150, 100 },
        { 0, 100, -5, 0 },
        { 0, 100, 0, 0 },
        { 0, 100, 100, 100 },
        { 0, 100, 37, 37 },
        { -50, -10, -60, -50 },
        { 5, 5, 9, 5 },
        // An inverted range: below the minimum gives the minimum, else above the maximum gives
        // the maximum.
        { 20, 10, 15, 20 },
        { 20, 10, 25, 10 },
        { Int32Min, Int32Max, Int32Max, Int32Max },
        { Int32Min, Int32Max, Int32Min, Int32Min },
    };
    HostedBar b(50, 10, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " " << c.V);
        // One control serves all the cases, so the previous range is still in place here. Setting
        // the minimum a second time makes the last call run with both new ends known.
        b.bar.SetMinValue(c.Min);
        b.bar.SetMaxValue(c.Max);
        b.bar.SetMinValue(c.Min);
        EXPECT_EQ(b.bar.ClampValue(c.V), c.Expected);
        b.bar.SetValue(c.V);
        EXPECT_EQ(b.bar.Value(), c.Expected);
    }
}

TEST(ValueSet, ClampsAndReportsOnlyItsOwnName) {
    HostedBar b(141, 21, Style5());
    b.bar.SetValue(150);
    EXPECT_EQ(b.bar.Value(), 100);
    b.bar.SetValue(-5);
    EXPECT_EQ(b.bar.Value(), 0);
    // One report for each set, although both values were changed by the clamp. The list starts
    // empty because reading the stored properties reports nothing.
    EXPECT_EQ(b.host.ChangedProperties(), (std::vector<std::string> { "Value", "Value" }));
}

TEST(ValueSet, LoweringTheMaximumPullsTheValueDownAndRepaints) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 80 } } }));
    const int repaints = b.host.RepaintRequests();
    b.bar.SetMaxValue(50);
    EXPECT_EQ(b.bar.Value(), 50);
    EXPECT_EQ(b.bar.MaxValue(), 50);
    // No separate report of Value.
    EXPECT_EQ(b.host.ChangedProperties(), (std::vector<std::string> { "MaxValue" }));
    EXPECT_EQ(b.host.RepaintRequests(), repaints + 1);
    // 50 in 0..50 is the full share: 137 goes up to 144 and is cut back to the bar.
    EXPECT_EQ(b.bar.PaintedLength(), 137);
    ExpectComposition(b, 137);

    // This puts the minimum above the maximum of 50. The value 50 is below the new minimum and
    // becomes 60, the start of the range, so no bar is left.
    b.bar.SetMinValue(60);
    EXPECT_EQ(b.bar.Value(), 60);
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    ExpectComposition(b, 0);
}

// The redraw table: which images each set renders, and the block copies that follow.

struct RedrawCase {
    // Also used as the name of the generated test, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* Property;
    std::function<void(GradientProgressBar&)> Set;
    int FrameImages;
    int BarImages;
    // Two for a visible bar, the frame image and then the painted part of the bar image; a set
    // that does not touch the picture has 0.
    int BlockCopies;
    friend std::ostream& operator<<(std::ostream& os, const RedrawCase& c) { return os << c.Property; }
};

class RedrawOnSet : public ::testing::TestWithParam<RedrawCase> { };

TEST_P(RedrawOnSet, RendersOnlyWhatTheSetAffects) {
    const RedrawCase& c = GetParam();
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 40 } } }));
    // Reading the stored properties has already drawn once, so differences are compared. Plain
    // auto makes this a copy, which the set below cannot change.
    const auto before = b.bar.Counters();
    const int repaints = b.host.RepaintRequests();
    c.Set(b.bar);
    EXPECT_EQ(b.bar.Counters().FrameImages - before.FrameImages, c.FrameImages);
    EXPECT_EQ(b.bar.Counters().BarImages - before.BarImages, c.BarImages);
    EXPECT_EQ(b.bar.Counters().BlockCopies - before.BlockCopies, c.BlockCopies);
    // However many copies a set makes, the host is asked to repaint once, and not at all when
    // nothing was copied.
    EXPECT_EQ(b.host.RepaintRequests() - repaints, c.BlockCopies > 0 ? 1 : 0);
    EXPECT_EQ(b.host.ChangedProperties(), (std::vector<std::string> { c.Property }));
    ExpectComposition(b, b.bar.PaintedLength());
}

// The first group renders both images: BackColor also fills the gaps between the blocks, and
// BorderStyle and Orientation change the bar's size. The second group leaves the frame as it is;
// Space belongs there because it moves just the bar. Value and its range change how much of the
// bar is copied, so no image is rendered. The stored value 40 stays above 0 pixels in each case,
// which is why the copies are 2.
INSTANTIATE_TEST_SUITE_P(EveryProperty, RedrawOnSet,
    ::testing::Values(RedrawCase { "BackColor", [](auto& p) { p.SetBackColor(Rgb(1, 2, 3)); }, 1, 1, 2 },
        RedrawCase { "BorderColor", [](auto& p) { p.SetBorderColor(Rgb(1, 2, 3)); }, 1, 1, 2 },
        RedrawCase { "BorderStyle", [](auto& p) { p.SetBorderStyle(2); }, 1, 1, 2 },
        RedrawCase { "Orientation", [](auto& p) { p.SetOrientation(1); }, 1, 1, 2 },
        RedrawCase { "BarColor", [](auto& p) { p.SetBarColor(Rgb(1, 2, 3)); }, 0, 1, 2 },
        RedrawCase { "BarColorTop", [](auto& p) { p.SetBarColorTop(Rgb(1, 2, 3)); }, 0, 1, 2 },
        RedrawCase { "BarColorBottom", [](auto& p) { p.SetBarColorBottom(Rgb(1, 2, 3)); }, 0, 1, 2 },
        RedrawCase { "Style", [](auto& p) { p.SetStyle(1); }, 0, 1, 2 },
        RedrawCase { "Space", [](auto& p) { p.SetSpace(2); }, 0, 1, 2 },
        RedrawCase { "Value", [](auto& p) { p.SetValue(70); }, 0, 0, 2 },
        RedrawCase { "MaxValue", [](auto& p) { p.SetMaxValue(200); }, 0, 0, 2 },
        RedrawCase { "MinValue", [](auto& p) { p.SetMinValue(-100); }, 0, 0, 2 },
        RedrawCase { "MouseChange", [](auto& p) { p.SetMouseChange(true); }, 0, 0, 0 },
        RedrawCase { "Enabled", [](auto& p) { p.SetEnabled(false); }, 0, 0, 0 },
        RedrawCase { "MouseIcon", [](auto& p) { p.SetMouseIcon("hand.cur"); }, 0, 0, 0 },
        RedrawCase { "MousePointer", [](auto& p) { p.SetMousePointer(99); }, 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.Property); });

TEST(ValueRepaint, CopiesTheImagesWithoutRenderingThemAgain) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 1 } } }));
    // A copy of the pixels, because Bits points into the live image; comparing that with itself
    // later would prove nothing. 137 * 17 is the whole bar image.
    const std::vector<std::uint32_t> barBefore(
        b.bar.BarSurface().Bits(), b.bar.BarSurface().Bits() + 137 * 17);
    const auto before = b.bar.Counters();
    // Style 1 does not go up to whole blocks, so the length follows the value closely: value 1 is
    // already one column (1.37 rounded).
    for (std::int32_t v = 0; v <= 100; ++v) {
        b.bar.SetValue(v);
        ExpectComposition(b, b.bar.PaintedLength());
    }
    EXPECT_EQ(b.bar.Counters().FrameImages, before.FrameImages);
    EXPECT_EQ(b.bar.Counters().BarImages, before.BarImages);
    // Value 0 paints no bar: one copy; every other value two.
    EXPECT_EQ(b.bar.Counters().BlockCopies - before.BlockCopies, 1 + 2 * 100);
    EXPECT_EQ(std::vector<std::uint32_t>(b.bar.BarSurface().Bits(), b.bar.BarSurface().Bits() + 137 * 17),
        barBefore);
}

// Lifecycle.

TEST(BeforeProperties, NothingIsDrawn) {
    // Built by hand, because a HostedBar has already read its properties and drawn. InitProperties
    // alone does not make the control initialized.
    platform::TestHost host(60, 12);
    GradientProgressBar bar(host);
    host.Attach(bar);
    bar.InitProperties();
    int resizes = 0;
    bar.Resize = [&] { ++resizes; };

    bar.SetBackColor(Rgb(1, 2, 3));
    bar.SetBorderStyle(7);
    bar.SetBarColor(Rgb(4, 5, 6));
    bar.SetOrientation(1);
    bar.SetValue(60);
    bar.SetMaxValue(90);
    host.Resize(80, 14);
    host.Paint();
    // Even with MouseChange on, a press stores no value at this stage: Value is still 60 at the
    // end.
    bar.SetMouseChange(true);
    host.MouseDown(40, 6);
    host.MouseUp(40, 6);

    EXPECT_FALSE(bar.Initialized());
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(bar.Counters().FrameImages, 0);
    EXPECT_EQ(bar.Counters().BarImages, 0);
    EXPECT_EQ(bar.Counters().BlockCopies, 0);
    EXPECT_EQ(host.RepaintRequests(), 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(host.PaintSurface().GetPixel(x, y), platform::White) << x << "," << y;
    // The sets were stored and reported all the same.
    EXPECT_EQ(bar.Value(), 60);
    // The six sets before the resize and MouseChange after it. The resize and the mouse add no
    // report.
    EXPECT_EQ(host.ChangedProperties().size(), 7u);
}

TEST(BeforeProperties, InitPropertiesRestoresTheDefaults) {
    platform::TestHost host(60, 12);
    GradientProgressBar bar(host);
    bar.SetBorderStyle(3);
    bar.SetBarColor(Rgb(4, 5, 6));
    bar.InitProperties();
    platform::PropertyBag bag;
    // Properties at their default are not written, so an empty bag shows that the two changed ones
    // are back at theirs.
    bar.WriteProperties(bag);
    EXPECT_TRUE(bag.Keys().empty());
    EXPECT_FALSE(bar.Initialized());
}

TEST(ReadProperties, RaisesResizeThenDrawsEverything) {
    platform::TestHost host(141, 21);
    GradientProgressBar bar(host);
    host.Attach(bar);
    std::vector<int> frameImagesAtResize;
    // Notes how many frame images existed at each event. A single entry of 0 means one Resize,
    // raised before the first drawing, so a handler can still set properties for it.
    bar.Resize = [&] { frameImagesAtResize.push_back(bar.Counters().FrameImages); };
    platform::PropertyBag bag;
    bag.Set("Value", std::int64_t { 50 });
    bar.ReadProperties(bag);
    EXPECT_TRUE(bar.Initialized());
    EXPECT_EQ(frameImagesAtResize, (std::vector<int> { 0 }));
    EXPECT_EQ(bar.Counters().FrameImages, 1);
    EXPECT_EQ(bar.Counters().BarImages, 1);
    EXPECT_EQ(host.RepaintRequests(), 1);
    EXPECT_TRUE(host.ChangedProperties().empty());
}

TEST(Resize, RaisesTheEventBeforeRedrawingForTheNewSize) {
    HostedBar b(141, 21, Style5());
    std::vector<int> frameImagesAtResize;
    // Attached after the properties were read, so the first Resize is not in the list. The
    // expected 1 is the frame image drawn then, not yet the one for the new size.
    b.bar.Resize = [&] { frameImagesAtResize.push_back(b.bar.Counters().FrameImages); };
    b.bar.SetValue(100);
    b.host.Resize(200, 30);
    EXPECT_EQ(frameImagesAtResize, (std::vector<int> { 1 }));
    EXPECT_EQ(b.bar.Counters().FrameImages, 2);
    EXPECT_EQ(b.bar.ClientRect(), (platform::Rect { 0, 0, 200, 30 }));
    EXPECT_EQ(b.bar.BarRect(), (platform::Rect { 0, 0, 196, 26 }));
    ExpectComposition(b, 196);
}

// Persistence.

TEST(PropertyStore, DefaultsAreNotStored) {
    HostedBar b(50, 10, {});
    platform::PropertyBag bag;
    b.bar.WriteProperties(bag);
    EXPECT_TRUE(bag.Keys().empty());
}

TEST(PropertyStore, EveryPropertyRoundTripsUnderItsName) {
    HostedBar b(50, 10, {});
    auto& p = b.bar;
    p.SetMouseIcon("hand.cur");
    p.SetMousePointer(99);
    p.SetMouseChange(true);
    p.SetBackColor(platform::SystemColorRef(platform::COLOR_BTNFACE));
    p.SetBorderColor(Rgb(1, 2, 3));
    p.SetBarColor(Rgb(4, 5, 6));
    p.SetBarColorTop(Rgb(7, 8, 9));
    p.SetBarColorBottom(Rgb(10, 11, 12));
    // The maximum goes first: with the default maximum still in place, SetValue(321) would be
    // clamped to 100. The other values here also differ from their defaults, or they would not be
    // written.
    p.SetMaxValue(500);
    p.SetMinValue(-20);
    p.SetValue(321);
    p.SetBorderStyle(3);
    p.SetStyle(1);
    p.SetSpace(2);
    p.SetOrientation(1);
    p.SetEnabled(false);

    platform::PropertyBag bag;
    p.WriteProperties(bag);
    EXPECT_EQ(bag.Keys(),
        (std::vector<std::string> { "MouseIcon", "MousePointer", "MouseChange", "BackColor", "BorderColor",
            "BarColor", "BarColorTop", "BarColorBottom", "MaxValue", "MinValue", "Value", "BorderStyle",
            "Style", "Space", "Orientation", "Enabled" }));
    // The system colour reference itself is stored, as a positive 64-bit number, and not the
    // colour it stands for. The second control therefore still follows the system colour after
    // reading.
    EXPECT_EQ(bag.ReadInt("BackColor", 0), std::int64_t { 0x8000000F });
    EXPECT_EQ(bag.ReadInt("Value", 0), 321);

    platform::TestHost host2(50, 10);
    GradientProgressBar q(host2);
    q.ReadProperties(bag);
    EXPECT_EQ(q.MouseIcon(), "hand.cur");
    EXPECT_EQ(q.MousePointer(), 99);
    EXPECT_TRUE(q.MouseChange());
    EXPECT_EQ(q.BackColor(), platform::SystemColorRef(platform::COLOR_BTNFACE));
    EXPECT_EQ(q.BorderColor(), Rgb(1, 2, 3));
    EXPECT_EQ(q.BarColor(), Rgb(4, 5, 6));
    EXPECT_EQ(q.BarColorTop(), Rgb(7, 8, 9));
    EXPECT_EQ(q.BarColorBottom(), Rgb(10, 11, 12));
    EXPECT_EQ(q.MaxValue(), 500);
    EXPECT_EQ(q.MinValue(), -20);
    EXPECT_EQ(q.Value(), 321);
    EXPECT_EQ(q.BorderStyle(), 3);
    EXPECT_EQ(q.Style(), 1);
    EXPECT_EQ(q.Space(), 2);
    EXPECT_EQ(q.Orientation(), 1);
    EXPECT_FALSE(q.Enabled());
}

TEST(PropertyStore, StoredValuesAreTakenAsTheyAre) {
    // The stored Value is not clamped; a colour in its signed 32-bit form reads as the same
    // bits; integers wider than the property saturate.
    HostedBar b(141, 21,
        With({ { "Value", std::int64_t { 150 } }, { "BackColor", std::int64_t { -2147483643 } },
            { "MaxValue", std::int64_t { 1 } << 40 }, { "MousePointer", std::int64_t { -100000 } },
            { "BorderStyle", std::string("5") } }));
    EXPECT_EQ(b.bar.Value(), 150);
    // -2147483643 has the bits 0x80000005, the reference to system colour 5.
    EXPECT_EQ(b.bar.BackColor(), platform::SystemColorRef(platform::COLOR_WINDOW));
    EXPECT_EQ(b.bar.MaxValue(), Int32Max);
    EXPECT_EQ(b.bar.MousePointer(), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(b.bar.BorderStyle(), 8); // a value of another kind reads as the default
}

// The mouse.

class MouseFixture : public ::testing::Test {
protected:
    // Border style 5 on 104 x 20: the bar starts at x 2 and is 100 wide.
    MouseFixture()
        : b(104, 20, Style5()) {
        // The three events share one signature, so one factory makes their handlers. Each handler
        // keeps the name as a pointer, which is valid because string literals live as long as the
        // program. They are set in the constructor body, so nothing from building the control is
        // logged.
        auto log = [this](const char* name) {
            return [this, name](std::int16_t&, std::int16_t&, float&, float&) { events.push_back(name); };
        };
        b.bar.MouseDown = log("MouseDown");
        b.bar.MouseMove = log("MouseMove");
        b.bar.MouseUp = log("MouseUp");
        b.bar.Click = [this] { events.push_back("Click"); };
        b.bar.DblClick = [this] { events.push_back("DblClick"); };
    }

    HostedBar b;
    std::vector<std::string> events;
};

TEST_F(MouseFixture, WithoutMouseChangeEventsOnly) {
    b.bar.SetValue(30);
    b.host.MouseDown(52, 5);
    b.host.MouseMove(80, 5, MK_LBUTTON);
    b.host.MouseUp(80, 5);
    EXPECT_EQ(b.bar.Value(), 30);
    // The first MouseMove comes from the press itself: a press raises MouseDown and then goes
    // through the move path, which is also where a value would be set.
    EXPECT_EQ(
        events, (std::vector<std::string> { "MouseDown", "MouseMove", "MouseMove", "MouseUp", "Click" }));
}

TEST_F(MouseFixture, PressSetsTheValueUnderThePointer) {
    struct Case {
        std::int32_t Min, Max;
        int X;
        std::int32_t Expected;
    };
    // The value is Min + (Max - Min) * (X - 2) / 100, rounded, where 2 is the bar's left edge and
    // 100 its width. X 0 in 20..120 gives 20 + 100 * -2 / 100 = 18, and X 103 gives 20 + 101 =
    // 121.
    const Case cases[] = {
        { 0, 100, 52, 50 }, { 20, 120, 52, 70 }, { 0, 100, 2, 0 }, { 0, 100, 102, 100 },
        // Left of the bar's start and past its end: outside the range, not clamped.
        { 20, 120, 0, 18 }, { 20, 120, 103, 121 }, { 0, 1000, 27, 250 }, { 0, 7, 9, 0 }, // 7 * 7 / 100 = 0.49
        { 0, 7, 10, 1 }, // 7 * 8 / 100 = 0.56
    };
    b.bar.SetMouseChange(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " x " << c.X);
        b.bar.SetMaxValue(c.Max);
        b.bar.SetMinValue(c.Min);
        // Taken after the range is set, since those two sets are reported and would hide what the
        // press does.
        const auto changes = b.host.ChangedProperties().size();
        b.host.MouseDown(c.X, 5);
        EXPECT_EQ(b.bar.Value(), c.Expected);
        b.host.MouseUp(c.X, 5);
        // Set by the mouse: stored directly, no change reported.
        EXPECT_EQ(b.host.ChangedProperties().size(), changes);
        ExpectComposition(b, b.bar.PaintedLength());
    }
}

TEST_F(MouseFixture, DragFollowsThePointerUntilRelease) {
    b.bar.SetMouseChange(true);
    b.bar.SetMinValue(20);
    b.bar.SetMaxValue(120);
    b.host.MouseDown(52, 5);
    EXPECT_EQ(b.bar.Value(), 70);
    EXPECT_TRUE(b.bar.MouseHeld());
    b.host.MouseMove(0, 5, MK_LBUTTON);
    EXPECT_EQ(b.bar.Value(), 18);
    // Below the range: no bar at all.
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    ExpectComposition(b, 0);
    b.host.MouseMove(103, 5, MK_LBUTTON);
    EXPECT_EQ(b.bar.Value(), 121);
    // The value is past the maximum, but the painted length is cut at the bar's 100 pixels.
    EXPECT_EQ(b.bar.PaintedLength(), 100);
    ExpectComposition(b, 100);
    b.host.MouseUp(103, 5);
    EXPECT_FALSE(b.bar.MouseHeld());
    // The pointer still moves over the bar, but after the release the value must not follow it.
    b.host.MouseMove(30, 5);
    EXPECT_EQ(b.bar.Value(), 121);
}

TEST_F(MouseFixture, AnyButtonHoldsAndPositionsRoundHalfToEven) {
    b.bar.SetMouseChange(true);
    b.host.Send(WM_RBUTTONDOWN, MK_RBUTTON, platform::MakeLParam(40, 5));
    EXPECT_TRUE(b.bar.MouseHeld());
    EXPECT_EQ(b.bar.Value(), 38);
    // Held is what counts, not the buttons the move reports.
    b.bar.UserControl_MouseMove(0, 0, 52.5f, 5); // pos 50.5 -> 50
    EXPECT_EQ(b.bar.Value(), 50);
    // Called directly because the host's mouse messages carry whole pixels and cannot give a
    // position halfway between two. 50.5 and 51.5 go to the even neighbours, 50 and 52, where
    // rounding up would give 51 and 52.
    b.bar.UserControl_MouseMove(0, 0, 53.5f, 5); // pos 51.5 -> 52
    EXPECT_EQ(b.bar.Value(), 52);
    b.host.Send(WM_RBUTTONUP, 0, platform::MakeLParam(40, 5));
    EXPECT_FALSE(b.bar.MouseHeld());
    EXPECT_EQ(events.back(), "MouseUp"); // a right click is no Click
}

TEST_F(MouseFixture, HandlersMayChangeTheArguments) {
    b.bar.SetMouseChange(true);
    // These replace the logging handlers. The arguments are references, and the move raised by the
    // press receives what MouseDown left in x: 80 becomes 12, then MouseMove makes it 13, and the
    // value is read after both.
    b.bar.MouseDown = [](std::int16_t&, std::int16_t&, float& x, float&) { x = 12; };
    b.bar.MouseMove = [](std::int16_t&, std::int16_t&, float& x, float&) { x += 1; };
    b.host.MouseDown(80, 5);
    EXPECT_EQ(b.bar.Value(), 11); // 12 + 1 - 2
}

TEST_F(MouseFixture, ClickNeedsAReleaseOverTheControl) {
    b.host.MouseDown(10, 5);
    b.host.MouseUp(200, 5);
    b.host.MouseDown(10, 5);
    b.host.MouseUp(10, 5);
    // A double click raises DblClick with no MouseDown or MouseMove, and the release after it
    // gives MouseUp without a second Click.
    b.host.DoubleClick(10, 5);
    b.host.MouseUp(10, 5);
    EXPECT_EQ(events,
        (std::vector<std::string> { "MouseDown", "MouseMove", "MouseUp", "MouseDown", "MouseMove", "MouseUp",
            "Click", "DblClick", "MouseUp" }));
}

TEST(MouseVertical, MeasuresFromTheBottom) {
    // 20 x 104, border style 5: bar 16 x 100 at (2, 2), painted up from row 102.
    HostedBar b(
        20, 104, With({ { "BorderStyle", std::int64_t { 5 } }, { "Orientation", std::int64_t { 1 } } }));
    b.bar.SetMouseChange(true);
    // The position is 102 - y, so row 52 is 50 and row 2, the top of the bar, is 100. Beyond the
    // ends it goes on unclamped: 102 - 103 = -1 and 102 - 0 = 102.
    const std::pair<int, std::int32_t> cases[]
        = { { 52, 50 }, { 101, 1 }, { 2, 100 }, { 103, -1 }, { 0, 102 } };
    for (const auto& [y, expected] : cases) {
        SCOPED_TRACE(y);
        b.host.MouseDown(8, y);
        b.host.MouseUp(8, y);
        EXPECT_EQ(b.bar.Value(), expected);
        ExpectComposition(b, b.bar.PaintedLength());
    }
}

TEST(MouseEdgeCases, NoBarOrHugeRangesDoNotFail) {
    // A bar of no width has no value under the pointer.
    HostedBar tiny(4, 20, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 30 } } }));
    tiny.bar.SetMouseChange(true);
    // The bar is 4 - 2 * 2 = 0 wide. The position would be divided by that length, so the press
    // has to leave the value alone.
    tiny.host.MouseDown(2, 5);
    EXPECT_EQ(tiny.bar.Value(), 30);
    // Nor does a control smaller than its frame, whose bar length is negative.
    HostedBar smaller(
        3, 20, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 30 } } }));
    smaller.bar.SetMouseChange(true);
    smaller.host.MouseDown(1, 5);
    EXPECT_EQ(smaller.bar.Value(), 30);

    // The whole 32-bit range: past either end the value saturates instead of overflowing.
    HostedBar wide(104, 20,
        With({ { "BorderStyle", std::int64_t { 5 } }, { "MinValue", std::int64_t { Int32Min } },
            { "MaxValue", std::int64_t { Int32Max } }, { "MouseChange", true } }));
    // Position 101 of 100 lies about a hundredth of 2^32 above Int32Max, so the result must be
    // limited before it is narrowed to 32 bits.
    wide.host.MouseDown(103, 5);
    EXPECT_EQ(wide.bar.Value(), Int32Max);
    wide.host.MouseMove(0, 5, MK_LBUTTON);
    EXPECT_EQ(wide.bar.Value(), Int32Min);
    wide.host.MouseMove(52, 5, MK_LBUTTON);
    EXPECT_EQ(wide.bar.Value(), 0); // -2^31 + (2^32 - 1) / 2, 0.5 short of 0 rounds to even
    // Half of 100 is 50, which goes up to 56, seven whole blocks. The distance from the minimum,
    // 2^31, does not fit a signed 32-bit integer, so the share needs a wider type.
    EXPECT_EQ(wide.bar.PaintedLength(), 56);
}

// A run of Value changes up and down, with Min and Max moved in between, shows exactly the
// frame-then-bar composition at every step, in both orientations and with blocks.
TEST(ValueSet, EveryStepShowsTheFullComposition) {
    struct Case {
        const char* Name;
        int Width, Height;
        std::vector<StoredProperty> Stored;
    };
    const std::vector<Case> cases = {
        { "horizontal solid", 141, 21,
            { { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 2 } } } },
        { "horizontal blocks", 141, 21, { { "BorderStyle", std::int64_t { 8 } } } },
        { "vertical", 21, 90,
            { { "Orientation", std::int64_t { 1 } }, { "BorderStyle", std::int64_t { 6 } } } },
    };
    // Mixes jumps, single steps, a repeated value and drops to 0. With blocks, 10 and 11 give the
    // same length (14 and 15 both go up to 16), while the solid bar grows from 14 to 15. When the
    // value falls, the frame has to show again where the bar was.
    const std::int32_t values[] = { 0, 10, 11, 50, 49, 100, 100, 3, 0, 75 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new control for each case but not for each value, so anything left over from an
        // earlier step would show in the next comparison.
        HostedBar b(c.Width, c.Height, c.Stored);
        for (std::int32_t v : values) {
            SCOPED_TRACE(v);
            b.bar.SetValue(v);
            ExpectComposition(b, b.bar.PaintedLength());
        }
        b.bar.SetMaxValue(200);
        ExpectComposition(b, b.bar.PaintedLength());
        // The value 75 is inside both new ranges and stays; its share changes from 75 / 200 to 15
        // / 140, so the bar shrinks with no change of Value.
        b.bar.SetMinValue(60);
        ExpectComposition(b, b.bar.PaintedLength());
    }
}
