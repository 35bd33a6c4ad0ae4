// Keys and the wheel on a scroll bar, through its messages: the arrow keys step by
// SmallChange, Page Up and Page Down by LargeChange, Home and End go to the ends, a wheel
// notch steps by the host's lines times SmallChange; each raises Change only when the value
// moved, as an arrow or a track press does.
#include "ScrollbarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace scrollbar_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void Key(Bar& b, WPARAM key) {
    b.host.Send(WM_KEYDOWN, key, 0);
}

TEST(ScrollbarKeys, StepLikeTheArrowsAndTheTrackInEitherOrientation) {
    struct Case {
        WPARAM Key;
        int Expected;
    };
    const Case cases[] = { { VK_LEFT, 49 }, { VK_UP, 49 }, { VK_RIGHT, 51 }, { VK_DOWN, 51 },
        { VK_PRIOR, 40 }, { VK_NEXT, 60 }, { VK_HOME, 5 }, { VK_END, 95 } };
    for (int orientation : { 0, 1 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(orientation) + " key " + std::to_string(c.Key));
            Bar b(orientation ? 200 : 17, orientation ? 17 : 200,
                Stored({ { "Min", 5 }, { "Max", 95 }, { "Value", 50 }, { "Orientation", orientation } }));
            Key(b, c.Key);
            EXPECT_THAT(b.TakeLog(), ElementsAre("Change " + std::to_string(c.Expected)));
            EXPECT_EQ(b.bar.ThumbPos(), b.bar.ThumbPosFromValue());
        }
    }
}

TEST(ScrollbarKeys, AtTheEndsOtherKeysAndDisabledNothingHappens) {
    Bar b(17, 200, Stored({ { "Value", 0 } }));
    for (WPARAM key : std::initializer_list<WPARAM> { VK_LEFT, VK_UP, VK_PRIOR, VK_HOME, 13, 65 })
        Key(b, key);
    EXPECT_THAT(b.log, IsEmpty());
    Key(b, VK_END);
    Key(b, VK_NEXT);
    Key(b, VK_DOWN);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 100"));
    b.bar.SetEnabled(false);
    Key(b, VK_HOME);
    EXPECT_THAT(b.log, IsEmpty());
    EXPECT_EQ(b.bar.Value(), 100);
}

void Wheel(Bar& b, int delta, std::uint32_t msg = WM_MOUSEWHEEL) {
    b.host.Send(msg, MakeWheelWParam(0, delta), MakeLParam(8, 8));
}

TEST(ScrollbarWheel, ANotchStepsTheHostsLinesOfSmallChange) {
    Bar b(17, 200, Stored({ { "Value", 50 }, { "SmallChange", 2 } }));
    Wheel(b, WHEEL_DELTA); // away from the user: towards Min
    Wheel(b, -2 * WHEEL_DELTA);
    Wheel(b, WHEEL_DELTA, WM_MOUSEHWHEEL); // to the right: towards Max
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 44", "Change 56", "Change 62"));
    // Parts of a notch add up until the direction turns.
    Wheel(b, -30);
    Wheel(b, -30);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 64"));
    // The turn drops the half line left over towards Max.
    Wheel(b, 30);
    EXPECT_THAT(b.log, IsEmpty());
    Wheel(b, 10);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 62"));
    // The ends hold it.
    for (int i = 0; i < 10; ++i)
        Wheel(b, -WHEEL_DELTA);
    EXPECT_THAT(b.TakeLog(),
        ElementsAre(
            "Change 68", "Change 74", "Change 80", "Change 86", "Change 92", "Change 98", "Change 100"));
    b.bar.SetEnabled(false);
    Wheel(b, WHEEL_DELTA);
    EXPECT_EQ(b.bar.Value(), 100);
}

} // namespace
} // namespace scrollbar_test
