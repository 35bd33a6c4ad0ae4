// The value model: set rules, the derived range, when Change is raised, the default
// property, stored properties and About.
#include "ScrollbarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace scrollbar_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives a scroll bar through its setters and checks what the value model does with them: which
// number is kept, whether Change is raised, and what a property bag stores and restores. Tests
// build fresh bars on a simulated host, so they start from the default range of 0 to 100. Two
// records are read back: the bar's own log of raised events, and the host's list of reported
// property names. Loading a bag and calling a setter are held apart, because loading neither
// corrects values nor reports them.
struct SetRuleCase {
    const char* Name;
    std::function<void(ucScrollbar&, std::int32_t)> Set;
    std::function<std::int32_t(const ucScrollbar&)> Get;
    std::int32_t Input;
    std::int32_t Stored;
};

// The cases go through pointers to the setter and getter, so one loop serves properties that share
// the int32 signature. Numbers beyond a limit land on the limit: Style 9 is kept as 3,
// ChangeFrequency 24 as 25.
TEST(ScrollbarSetRules, OutOfRangeSetsTakeTheNearestAllowedValue) {
    const SetRuleCase cases[] = {
        { "SmallChange 0", &ucScrollbar::SetSmallChange, &ucScrollbar::SmallChange, 0, 1 },
        { "SmallChange -7", &ucScrollbar::SetSmallChange, &ucScrollbar::SmallChange, -7, 1 },
        { "SmallChange 3", &ucScrollbar::SetSmallChange, &ucScrollbar::SmallChange, 3, 3 },
        { "LargeChange -3", &ucScrollbar::SetLargeChange, &ucScrollbar::LargeChange, -3, 1 },
        { "LargeChange 0", &ucScrollbar::SetLargeChange, &ucScrollbar::LargeChange, 0, 1 },
        { "ChangeFrequency 24", &ucScrollbar::SetChangeFrequency, &ucScrollbar::ChangeFrequency, 24, 25 },
        { "ChangeFrequency 25", &ucScrollbar::SetChangeFrequency, &ucScrollbar::ChangeFrequency, 25, 25 },
        { "ChangeDelay -1", &ucScrollbar::SetChangeDelay, &ucScrollbar::ChangeDelay, -1, 0 },
        { "ChangeDelay 0", &ucScrollbar::SetChangeDelay, &ucScrollbar::ChangeDelay, 0, 0 },
        { "Orientation 5", &ucScrollbar::SetOrientation, &ucScrollbar::Orientation, 5, 1 },
        { "Orientation -1", &ucScrollbar::SetOrientation, &ucScrollbar::Orientation, -1, 0 },
        { "Style -1", &ucScrollbar::SetStyle, &ucScrollbar::Style, -1, 0 },
        { "Style 9", &ucScrollbar::SetStyle, &ucScrollbar::Style, 9, 3 },
        { "Style 2", &ucScrollbar::SetStyle, &ucScrollbar::Style, 2, 2 },
        { "Value below Min", &ucScrollbar::SetValue, &ucScrollbar::Value, -5, 0 },
        { "Value above Max", &ucScrollbar::SetValue, &ucScrollbar::Value, 101, 100 },
        { "Min above Max", &ucScrollbar::SetMin, &ucScrollbar::Min, 250, 100 },
        { "Max below Min", &ucScrollbar::SetMax, &ucScrollbar::Max, -10, 0 },
        { "Max at int32 max", &ucScrollbar::SetMax, &ucScrollbar::Max, INT32_MAX, INT32_MAX },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new bar for each case keeps the limits at 0 and 100. On a shared bar, the case that
        // moves Min to 100 would spoil those after it.
        Bar b(17, 200);
        c.Set(b.bar, c.Input);
        EXPECT_EQ(c.Get(b.bar), c.Stored);
    }
}

TEST(ScrollbarSetRules, EverySetIsReportedUnderItsName) {
    Bar b(17, 200);
    b.bar.SetValue(5);
    // The -1 is kept as 0, yet the set is still reported, once and in call order.
    b.bar.SetChangeDelay(-1);
    b.bar.SetStyle(1);
    b.bar.SetEnabled(false);
    EXPECT_THAT(b.host.ChangedProperties(), ElementsAre("Value", "ChangeDelay", "Style", "Enabled"));
    EXPECT_FALSE(b.host.IsEnabled());
}

TEST(ScrollbarRange, FollowsMinAndMaxAndPullsValueInWithoutChange) {
    Bar b(17, 200);
    b.bar.SetValue(50);
    // Drops the "Change 50" of the set above, so the empty log further down speaks only for SetMax
    // and SetMin.
    b.TakeLog();

    // Value 50 no longer fits under 30 and is pulled down to it, without an event.
    b.bar.SetMax(30);
    EXPECT_EQ(b.bar.Value(), 30);
    EXPECT_EQ(b.bar.Range(), 30);
    b.bar.SetMin(40); // above Max: becomes Max
    EXPECT_EQ(b.bar.Min(), 30);
    EXPECT_EQ(b.bar.Range(), 0);
    EXPECT_EQ(b.bar.Value(), 30);
    EXPECT_THAT(b.log, IsEmpty());

    Bar c(17, 200);
    c.bar.SetValue(20);
    // Min 60 lifts Value from 20 to 60 silently; the single log entry comes from the explicit
    // SetValue(20).
    c.bar.SetMin(60);
    EXPECT_EQ(c.bar.Value(), 60);
    EXPECT_THAT(c.log, ElementsAre("Change 20"));

    // Max := Min - 10: Max = Min, range 0, Value = Min, nothing raised.
    Bar d(17, 200);
    d.bar.SetMin(7);
    // SetMin(7) has already lifted Value from 0 to 7, so when -3 is raised to Min, Value needs no
    // further move.
    d.bar.SetMax(-3);
    EXPECT_EQ(d.bar.Max(), 7);
    EXPECT_EQ(d.bar.Range(), 0);
    EXPECT_EQ(d.bar.Value(), 7);
    EXPECT_THAT(d.log, IsEmpty());
}

TEST(ScrollbarRange, FullInt32SpanDoesNotOverflow) {
    Bar b(17, 200);
    b.bar.SetMin(INT32_MIN);
    b.bar.SetMax(INT32_MAX);
    // The span is 4294967295, which int32 cannot hold. The cast widens the first operand before
    // the subtraction; without it the expected value itself would overflow.
    EXPECT_EQ(b.bar.Range(), static_cast<std::int64_t>(INT32_MAX) - INT32_MIN);
    b.bar.SetValue(INT32_MAX);
    EXPECT_EQ(b.bar.ThumbPos(), b.bar.TrackEnd() - b.bar.CurrentThumbLength());
    // Adding INT32_MAX to a value already at INT32_MAX must not wrap round to a negative number.
    // The step reports false because nothing moved.
    EXPECT_FALSE(b.bar.StepUp(INT32_MAX, false));
    EXPECT_EQ(b.bar.Value(), INT32_MAX);
}

TEST(ScrollbarChange, RaisedOnlyWhenValueActuallyChanges) {
    Bar b(17, 200);
    b.bar.SetValue(0); // already 0
    EXPECT_THAT(b.log, IsEmpty());
    EXPECT_TRUE(b.host.RepaintPending());

    // The limit is applied before the comparison with the old value: -5 becomes 0, equals the
    // current 0 and raises nothing. Coming from 40, the same call does raise "Change 0".
    b.bar.SetValue(-5); // becomes Min, still 0
    EXPECT_THAT(b.log, IsEmpty());
    b.bar.SetValue(40);
    b.bar.SetValue(-5);
    EXPECT_THAT(b.log, ElementsAre("Change 40", "Change 0"));
}

TEST(ScrollbarChange, HandlerSeesTheNewStateInPlace) {
    Bar b(17, 200);
    int calls = 0;
    // Value, thumb position and repaint request must be in place before Change is raised, since a
    // handler may read any of them. The call count matters too: if the handler never ran, the
    // checks inside it would pass unnoticed.
    b.bar.Change = [&] {
        ++calls;
        EXPECT_EQ(b.bar.Value(), 64);
        EXPECT_EQ(b.bar.ThumbPos(), b.bar.ThumbPosFromValue());
        EXPECT_EQ(b.bar.ThumbRect().Top, b.bar.ThumbPos());
        EXPECT_TRUE(b.host.RepaintPending());
    };
    b.bar.SetValue(64);
    EXPECT_EQ(calls, 1);
}

// a takes 30 and raises Change, b takes 30 and raises its own, and a is then set to the 30 it
// already holds, which raises nothing. Raising on equal values, or before the new value is stored,
// would make the two handlers call each other without end.
TEST(ScrollbarChange, TwoBarsKeptInStepSettleAfterOneExchange) {
    Bar a(17, 200);
    Bar b(200, 17);
    int aChanges = 0;
    int bChanges = 0;
    a.bar.Change = [&] {
        ++aChanges;
        b.bar.SetValue(a.bar.Value());
    };
    b.bar.Change = [&] {
        ++bChanges;
        a.bar.SetValue(b.bar.Value());
    };
    a.bar.SetValue(30);
    EXPECT_EQ(aChanges, 1);
    EXPECT_EQ(bChanges, 1);
    EXPECT_EQ(b.bar.Value(), 30);

    // The same through the default property, from the other side.
    b.bar = 77;
    EXPECT_EQ(aChanges, 2);
    EXPECT_EQ(bChanges, 2);
    EXPECT_EQ(static_cast<std::int32_t>(a.bar), 77);
}

TEST(ScrollbarChange, HandlerMayReplaceItselfWhileRunning) {
    Bar b(17, 200);
    int later = 0;
    // The first set runs the outer handler, which puts the counting one in its place; the second
    // set runs that one, hence 1. Raising Change must therefore cope with its callable being
    // assigned over in the middle of the call.
    b.bar.Change = [&] { b.bar.Change = [&] { ++later; }; };
    b.bar.SetValue(1);
    b.bar.SetValue(2);
    EXPECT_EQ(later, 1);
}

TEST(ScrollbarPersistence, DefaultsStoreNoKeys) {
    Bar b(17, 200);
    platform::PropertyBag bag;
    b.bar.WriteProperties(bag);
    EXPECT_THAT(bag.Keys(), IsEmpty());

    platform::TestHost host(17, 200);
    ucScrollbar fresh(host);
    // The same bag is used again, still empty, this time for a control that got its defaults from
    // InitProperties instead of a load.
    fresh.InitProperties();
    fresh.WriteProperties(bag);
    EXPECT_THAT(bag.Keys(), IsEmpty());
    EXPECT_EQ(fresh.Range(), 100);
    EXPECT_TRUE(fresh.TrackShown());
    EXPECT_FALSE(fresh.IsHooked()); // a control just placed on a form is not live yet
}

TEST(ScrollbarPersistence, StoresChangedKeysInOrderAndReadsThemBackSilently) {
    Bar b(200, 17);
    b.bar.SetEnabled(false);
    b.bar.SetMax(111);
    // Moves Min to 1, which also lifts Value to 1. That differs from the default 0, so Value gets
    // a key as well.
    b.bar.SetMin(1);
    b.bar.SetValue(1);
    b.bar.SetOrientation(1);
    b.bar.SetStyle(1);
    platform::PropertyBag bag;
    b.bar.WriteProperties(bag);
    EXPECT_THAT(bag.Keys(), ElementsAre("Enabled", "Min", "Max", "Value", "Orientation", "Style"));

    Bar copy(200, 17, bag);
    // Neither Change nor a property report may come out of a load, though six stored values differ
    // from the defaults.
    EXPECT_THAT(copy.log, IsEmpty());
    EXPECT_THAT(copy.host.ChangedProperties(), IsEmpty());
    EXPECT_FALSE(copy.bar.Enabled());
    EXPECT_EQ(copy.bar.Min(), 1);
    EXPECT_EQ(copy.bar.Max(), 111);
    EXPECT_EQ(copy.bar.Value(), 1);
    EXPECT_EQ(copy.bar.Orientation(), 1);
    EXPECT_EQ(copy.bar.Style(), 1);
    EXPECT_EQ(copy.bar.Range(), 110);
    EXPECT_EQ(copy.bar.ThumbRect(), b.bar.ThumbRect());
}

// The setters run in exactly the reverse of the stored order, so the expected list can only come
// from the order in which WriteProperties writes. The numbers differ from the defaults, as a
// default would leave its key out.
TEST(ScrollbarPersistence, AllElevenKeysInTheStoredOrder) {
    Bar b(17, 200);
    b.bar.SetShowButtons(false);
    b.bar.SetStyle(3);
    b.bar.SetOrientation(1);
    b.bar.SetChangeFrequency(60);
    b.bar.SetChangeDelay(400);
    b.bar.SetLargeChange(5);
    b.bar.SetSmallChange(2);
    b.bar.SetValue(3);
    b.bar.SetMax(9);
    b.bar.SetMin(-2);
    b.bar.SetEnabled(false);
    platform::PropertyBag bag;
    b.bar.WriteProperties(bag);
    EXPECT_THAT(bag.Keys(),
        ElementsAre("Enabled", "Min", "Max", "Value", "SmallChange", "LargeChange", "ChangeDelay",
            "ChangeFrequency", "Orientation", "Style", "ShowButtons"));
}

TEST(ScrollbarPersistence, LoadingAppliesNoSetRules) {
    // Stored data is used as it is, even outside what the set rules allow.
    Bar b(
        17, 200, Stored({ { "Max", 50 }, { "Value", 80 }, { "LargeChange", 0 }, { "ChangeFrequency", 10 } }));
    EXPECT_EQ(b.bar.Value(), 80);
    EXPECT_EQ(b.bar.LargeChange(), 0);
    EXPECT_EQ(b.bar.ChangeFrequency(), 10);
    // LargeChange 0 gives no page size to divide by, so the thumb is expected at its minimum
    // length.
    EXPECT_EQ(b.bar.CurrentThumbLength(), ucScrollbar::MinThumbLength);
    EXPECT_THAT(b.log, IsEmpty());

    // The next Value set brings it back into range.
    b.bar.SetValue(b.bar.Value());
    // Setting 80 again is cut to Max 50. That differs from the loaded 80, so this time Change is
    // raised.
    EXPECT_EQ(b.bar.Value(), 50);
    EXPECT_THAT(b.log, ElementsAre("Change 50"));
}

TEST(ScrollbarPersistence, StoredNumberBeyond32BitsReadsAsDefault) {
    // Cutting 2 to the power 40 down to 32 bits would give 0, so the 100 shows that the default
    // was taken. Value is still read: one unusable number does not spoil the other keys.
    Bar b(17, 200, Stored({ { "Max", std::int64_t { 1 } << 40 }, { "Value", 7 } }));
    EXPECT_EQ(b.bar.Max(), 100);
    EXPECT_EQ(b.bar.Value(), 7);
}

TEST(ScrollbarLifecycle, RunModeLoadHooksTheWindowDesignSurfaceDoesNot) {
    Bar live(17, 200);
    EXPECT_TRUE(live.bar.IsHooked());
    EXPECT_TRUE(live.bar.IsXP());
    EXPECT_FALSE(live.bar.IsThemed()); // no visual-style service on this platform
    EXPECT_EQ(live.bar.hWnd(), live.host.OwnWindow().Handle());

    platform::TestHost host(17, 200);
    // Run mode is switched off before ReadProperties, because the load is where a live bar gets
    // hooked.
    host.SetRunMode(false);
    ucScrollbar design(host);
    host.Attach(design);
    design.ReadProperties({});
    EXPECT_FALSE(design.IsHooked());
    EXPECT_FALSE(design.IsXP());
}

TEST(ScrollbarAbout, ShowsOneMessageNamingTheControlAndVersion) {
    Bar b(17, 200);
    b.bar.About();
    // An assertion, since the lines below index the first message and must not run on an empty
    // list.
    ASSERT_EQ(b.host.Messages().size(), 1u);
    EXPECT_THAT(b.host.Messages()[0], ::testing::HasSubstr("ucScrollbar"));
    EXPECT_THAT(b.host.Messages()[0], ::testing::HasSubstr("1.0"));
}

} // namespace
} // namespace scrollbar_test
