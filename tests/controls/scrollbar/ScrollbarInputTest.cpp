// Pointer input and timers, driven through the test host: arrow presses with auto-repeat,
// track paging, thumb dragging with the keep zone, release and cancel-mode, double clicks,
// hover highlighting, the disabled bar, and which messages the host still sees.
#include "ScrollbarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace scrollbar_test {
namespace {

using platform::MK_LBUTTON;
using platform::MK_SHIFT;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A press starts Delay, whose first tick stops it and starts Repeat. Hover runs on its own and can
// overlap a press.
constexpr auto Delay = ucScrollbar::DelayTimerId;
constexpr auto Repeat = ucScrollbar::RepeatTimerId;
constexpr auto Hover = ucScrollbar::HoverTimerId;

// A vertical bar 17 x 200 (arrows [0,16) and [184,200), track 16..184) at Value 50.
struct ArrowBar : Bar {
    // Value 50 leaves room to step both ways. It is read before the fixture attaches its event
    // handlers, so the log starts empty.
    ArrowBar()
        : Bar(17, 200, Stored({ { "Value", 50 } })) { }
};

TEST(ScrollbarArrowPress, RaisesMouseDownThenChangeAndStartsTheDelayTimer) {
    ArrowBar b;
    b.host.MouseDown(8, 190);
    // MouseDown is raised before the press takes effect, so a handler for it still sees the old
    // value; the first step then follows at once, without waiting for a timer.
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseDown 1 8,190", "Change 51"));
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartSecondArrow));
    EXPECT_EQ(b.bar.PressedPart(), ucScrollbar::PartSecondArrow);
    EXPECT_TRUE(b.host.TimerRunning(Delay));
    EXPECT_EQ(b.host.TimerPeriod(Delay), 500u);
    EXPECT_FALSE(b.host.TimerRunning(Repeat));

    // This press comes without a release of the first one and must still act on its own part,
    // taking the value from 51 back to 50.
    b.host.MouseDown(8, 5);
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseDown 1 8,5", "Change 50"));
}

TEST(ScrollbarArrowPress, RepeatsAfterChangeDelayThenEveryChangeFrequency) {
    ArrowBar b;
    b.bar.SetChangeDelay(300);
    b.bar.SetChangeFrequency(40);
    b.host.MouseDown(8, 190);
    // Drops the press's own MouseDown and Change 51, so that what follows shows only the timers'
    // work.
    b.TakeLog();

    // Stopping one millisecond short of the delay, then adding that millisecond, pins the exact
    // moment of the hand-over from one timer to the other.
    b.host.Advance(299);
    EXPECT_THAT(b.log, IsEmpty());
    b.host.Advance(1); // the delay's first tick only starts the repeat
    EXPECT_FALSE(b.host.TimerRunning(Delay));
    EXPECT_TRUE(b.host.TimerRunning(Repeat));
    EXPECT_EQ(b.host.TimerPeriod(Repeat), 40u);
    EXPECT_THAT(b.log, IsEmpty());

    b.host.Advance(39);
    EXPECT_THAT(b.log, IsEmpty());
    b.host.Advance(1);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 52"));
    // 80 ms are two periods of 40, so exactly two more steps are due.
    b.host.Advance(80);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 53", "Change 54"));

    b.host.MouseUp(8, 190);
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseUp 1"));
    EXPECT_FALSE(b.host.TimerRunning(Delay));
    EXPECT_FALSE(b.host.TimerRunning(Repeat));
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartSecondArrow));
    // A second is far longer than either period, so a timer that outlived the release would show
    // up in the log.
    b.host.Advance(1000);
    EXPECT_THAT(b.log, IsEmpty());
}

TEST(ScrollbarArrowPress, AtTheLimitDrawsPressedRaisesNothingAndTheFirstRepeatStops) {
    // Value 100 is already Max. The press must still give visual feedback and start the delay,
    // although no Change can follow.
    Bar b(17, 200, Stored({ { "Value", 100 } }));
    int repaints = b.host.RepaintRequests();
    b.host.MouseDown(8, 190);
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseDown 1 8,190"));
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartSecondArrow));
    EXPECT_GT(b.host.RepaintRequests(), repaints);

    b.host.Advance(500);
    EXPECT_TRUE(b.host.TimerRunning(Repeat));
    // One default repeat period of 50 ms. The tick finds that the value cannot move and stops its
    // own timer, so holding the button at the limit does not keep a timer busy.
    b.host.Advance(50);
    EXPECT_FALSE(b.host.TimerRunning(Repeat));
    EXPECT_THAT(b.log, IsEmpty());
}

TEST(ScrollbarArrowPress, RepeatWaitsWhileThePointerIsOffTheArrow) {
    ArrowBar b;
    b.host.MouseDown(8, 5);
    b.host.Advance(500);
    b.TakeLog();

    // Off the arrow, the arrow is drawn released but the repeat timer keeps running; its four
    // ticks in 200 ms do nothing.
    b.host.MouseMove(8, 100, MK_LBUTTON);
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartFirstArrow));
    b.host.Advance(200);
    EXPECT_THAT(b.log, IsEmpty());
    EXPECT_TRUE(b.host.TimerRunning(Repeat));

    // Because the timer was never stopped, coming back resumes at the next 50 ms tick without a
    // new delay. The press made 49, so this first effective tick gives 48.
    b.host.MouseMove(8, 10, MK_LBUTTON);
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartFirstArrow));
    b.host.Advance(50);
    EXPECT_THAT(b.log, ElementsAre("Change 48"));
}

TEST(ScrollbarArrowPress, ChangeHandlerMaySetTheValueAgain) {
    ArrowBar b;
    // Replaces the fixture's handler with one that re-enters the control from inside its own
    // event. The test for 51 ends the recursion: the nested Change carries 10 and sets nothing.
    b.bar.Change = [&] {
        b.log.push_back("Change " + std::to_string(b.bar.Value()));
        if (b.bar.Value() == 51)
            b.bar.SetValue(10);
    };
    b.host.MouseDown(8, 190);
    EXPECT_THAT(b.log, ElementsAre("MouseDown 1 8,190", "Change 51", "Change 10"));
    // The outer change must not put the thumb back to the position for 51 after the nested call
    // has moved it for 10.
    EXPECT_EQ(b.bar.ThumbPos(), b.bar.ThumbPosFromValue());
}

TEST(ScrollbarTrackPaging, PagesOnceThenRepeatsUntilTheThumbReachesThePointer) {
    // Range 100, page 10, thumb 15 over a 168-pixel track: thumb start = 16 + 1.53 * Value.
    Bar b(17, 200);
    // The thumb covers rows 16 to 30 at Value 0, so row 150 is in the second track segment; the
    // press pages once by LargeChange 10 immediately.
    b.host.MouseDown(8, 150);
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseDown 1 8,150", "Change 10"));
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartSecondTrack));

    b.host.Advance(499);
    EXPECT_THAT(b.log, IsEmpty());
    // The first millisecond completes the delay and the rest holds 39 repeat ticks. Only seven of
    // them page: at 70 the thumb ends at 123 + 15 = 138, still before 150, so one more page to 80
    // follows.
    b.host.Advance(2000);
    // Paging stops once the thumb's end is no longer before the pointer (80: 138 + 15 >= 150).
    EXPECT_THAT(b.TakeLog(),
        ElementsAre(
            "Change 20", "Change 30", "Change 40", "Change 50", "Change 60", "Change 70", "Change 80"));
    // Reaching the pointer clears the pressed state but keeps the timer, which lets paging go on
    // if the pointer moves further along.
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartSecondTrack));
    EXPECT_TRUE(b.host.TimerRunning(Repeat));

    // Only the coordinate along the bar counts; the pointer may stray across.
    b.host.MouseMove(60, 183, MK_LBUTTON);
    // Two ticks. At 90 the thumb ends at 154 + 15 = 169, before 183, so a second page to 100
    // follows.
    b.host.Advance(100);
    EXPECT_THAT(b.TakeLog(), ElementsAre("Change 90", "Change 100"));
    b.host.Advance(100);
    EXPECT_THAT(b.log, IsEmpty());

    b.host.MouseUp(60, 183);
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartSecondTrack));
}

TEST(ScrollbarTrackPaging, FirstSegmentPagesTowardsMin) {
    Bar b(17, 200, Stored({ { "Value", 100 } }));
    // At Value 100 the thumb starts at 169, so row 40 is in the first track segment.
    b.host.MouseDown(8, 40);
    b.host.Advance(2000);
    // The thumb's start must stay after the pointer: 16 + 1.53 * 20 = 46.6 -> 47 > 40.
    EXPECT_EQ(b.bar.Value(), 10);
    // At Value 10 the thumb starts at 31 and covers the pointer's row 40, which ends the paging
    // and clears the flag.
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartFirstTrack));
}

TEST(ScrollbarTrackPaging, ZeroRangeChangesNothing) {
    // Min and Max are both 0, so the thumb fills all 168 pixels and has no travel. The press
    // becomes a drag that cannot move, and neither Scroll nor Change may be raised.
    Bar b(17, 200, Stored({ { "Max", 0 } }));
    b.host.MouseDown(8, 100); // the thumb fills the track
    b.host.MouseMove(8, 150, MK_LBUTTON);
    b.host.MouseUp(8, 150);
    EXPECT_THAT(b.log, ElementsAre("MouseDown 1 8,100", "MouseUp 1"));
    EXPECT_EQ(b.bar.ThumbPos(), 16);
}

// The worked example: Max 64, one page of 64, thumb 84 pixels over a 168-pixel track.
struct DragBar : Bar {
    // The thumb has 84 pixels of travel for 64 values, so one pixel of drag is about 0.76 of a
    // value and some moves leave the rounded value as it was.
    DragBar()
        : Bar(17, 200, Stored({ { "Max", 64 }, { "LargeChange", 64 } })) { }
};

TEST(ScrollbarThumbDrag, ScrollOnlyWhenTheValueMovesOneChangeAtRelease) {
    DragBar b;
    // Collects the control's state as seen from inside Change, which checks after the release
    // cannot show.
    std::vector<std::string> atChange;
    b.bar.Change = [&] {
        b.log.push_back("Change " + std::to_string(b.bar.Value()));
        // Raised before the pressed state is cleared and the thumb snaps to the value.
        atChange.push_back(
            std::to_string(b.bar.ThumbPos()) + (b.bar.IsPressed(ucScrollbar::PartThumb) ? " pressed" : ""));
    };
    b.host.MouseDown(8, 20); // drag offset 16 - 20
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartThumb));
    EXPECT_FALSE(b.host.TimerRunning(Delay));

    b.host.MouseMove(8, 21, MK_LBUTTON); // thumb 17: 0.76 -> 1
    b.host.MouseMove(8, 22, MK_LBUTTON); // thumb 18: 1.52 -> 2
    // Taken just before a move that changes the thumb but not the value, to prove that the thumb
    // is repainted even though no event is raised.
    int repaints = b.host.RepaintRequests();
    b.host.MouseMove(8, 23, MK_LBUTTON); // thumb 19: 2.29 -> 2, the thumb moves silently
    EXPECT_EQ(b.bar.ThumbPos(), 19);
    EXPECT_GT(b.host.RepaintRequests(), repaints);
    repaints = b.host.RepaintRequests();
    b.host.MouseMove(60, 23, MK_LBUTTON); // same position: nothing at all
    EXPECT_EQ(b.host.RepaintRequests(), repaints);
    b.host.MouseMove(8, 26, MK_LBUTTON); // thumb 22: 4.57 -> 5
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseDown 1 8,20", "Scroll 1", "Scroll 2", "Scroll 5"));

    // During the drag only Scroll is raised; the release raises MouseUp and then a single Change,
    // because 5 differs from the 0 at which the drag began.
    b.host.MouseUp(8, 26);
    EXPECT_THAT(b.TakeLog(), ElementsAre("MouseUp 1", "Change 5"));
    EXPECT_THAT(atChange, ElementsAre("22 pressed"));
    // While dragged, the thumb follows the pointer and may stand between the positions of two
    // values. The release snaps it to its value's own position, here from 22 to 23.
    EXPECT_EQ(b.bar.ThumbPos(), 23); // 5 * 1.3125 + 16 = 22.56
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartThumb));
}

TEST(ScrollbarThumbDrag, ThumbStaysWithinTheTrack) {
    DragBar b;
    b.host.MouseDown(8, 20);
    // The offset of -4 asks for a start of 195, which is cut to 184 - 84 = 100, the last position
    // where the thumb still fits.
    b.host.MouseMove(8, 199, MK_LBUTTON);
    EXPECT_EQ(b.bar.ThumbPos(), 100);
    EXPECT_EQ(b.bar.Value(), 64);
    b.host.MouseMove(8, -10, MK_LBUTTON); // negative y decodes as negative, inside the keep zone
    EXPECT_EQ(b.bar.ThumbPos(), 16);
    EXPECT_EQ(b.bar.Value(), 0);
    EXPECT_THAT(b.log, ElementsAre("MouseDown 1 8,20", "Scroll 64", "Scroll 0"));
}

TEST(ScrollbarThumbDrag, OutsideTheKeepZoneTheThumbGoesBack) {
    DragBar b;
    b.bar.SetValue(32); // thumb at 58
    b.TakeLog();
    // The thumb starts at 58, so the drag offset is -2 and a pointer at 80 puts the thumb at 78,
    // which is 47.2 and so Value 47.
    b.host.MouseDown(8, 60);
    b.host.MouseMove(266, 80, MK_LBUTTON); // still inside: 250 beyond the right edge is the limit
    EXPECT_EQ(b.bar.ThumbPos(), 78);
    // The zone's right edge, 267, is excluded. Leaving the zone takes thumb and value back to
    // where the drag began and raises Scroll for it, but the drag itself stays active.
    b.host.MouseMove(267, 80, MK_LBUTTON);
    EXPECT_EQ(b.bar.ThumbPos(), 58);
    EXPECT_EQ(b.bar.Value(), 32);
    b.host.MouseMove(8, 80, MK_LBUTTON); // back inside: the drag resumes
    EXPECT_EQ(b.bar.ThumbPos(), 78);
    b.host.MouseMove(8, 226, MK_LBUTTON); // 25 below the bottom is already outside
    EXPECT_EQ(b.bar.ThumbPos(), 58);
    EXPECT_THAT(
        b.TakeLog(), ElementsAre("MouseDown 1 8,60", "Scroll 47", "Scroll 32", "Scroll 47", "Scroll 32"));

    // Change compares the value at release with the one at the press, not with the last Scroll.
    // Both are 32, so nothing is reported.
    b.host.MouseUp(8, 226); // ends where it began: no Change
    EXPECT_THAT(b.log, ElementsAre("MouseUp 1"));
}

TEST(ScrollbarThumbDrag, HorizontalBarDragsAlongX) {
    Bar b(200, 17, Stored({ { "Orientation", 1 }, { "Max", 64 }, { "LargeChange", 64 } }));
    b.host.MouseDown(20, 8);
    // The keep zone turns with the bar: here the generous 250 pixels are above and below. The
    // value is still 0, so going back raises no Scroll.
    b.host.MouseMove(26, 300, MK_LBUTTON); // 250 below is outside
    EXPECT_EQ(b.bar.ThumbPos(), 16);
    // Row 266 is the last one inside. The offset 16 - 20 = -4 puts the thumb at 22, which is 4.57
    // and so Value 5.
    b.host.MouseMove(26, 266, MK_LBUTTON);
    EXPECT_EQ(b.bar.ThumbPos(), 22);
    b.host.MouseUp(26, 266);
    EXPECT_THAT(b.log, ElementsAre("MouseDown 1 20,8", "Scroll 5", "MouseUp 1", "Change 5"));
}

TEST(ScrollbarCancelMode, EndsADragLikeARelease) {
    DragBar b;
    b.host.MouseDown(8, 20);
    b.host.MouseMove(8, 26, MK_LBUTTON);
    b.TakeLog();
    // Cancel-mode keeps the dragged value and reports it with Change, but raises no MouseUp since
    // no button was released. The thumb snaps from 22 to 23 as after a normal release.
    b.host.Send(platform::WM_CANCELMODE);
    EXPECT_THAT(b.log, ElementsAre("Change 5"));
    EXPECT_EQ(b.bar.PressedPart(), ucScrollbar::PartNone);
    EXPECT_EQ(b.bar.ThumbPos(), 23);
}

TEST(ScrollbarCancelMode, StopsAllThreeTimers) {
    ArrowBar b;
    // One arrow is hovered and the other pressed, since a press on the hot part would clear its
    // hot flag.
    b.host.MouseMove(8, 5); // hover the first arrow: hover timer
    b.host.MouseDown(8, 190);
    ASSERT_TRUE(b.host.TimerRunning(Delay));
    ASSERT_TRUE(b.host.TimerRunning(Hover));
    b.host.Send(platform::WM_CANCELMODE);
    EXPECT_FALSE(b.host.TimerRunning(Delay));
    EXPECT_FALSE(b.host.TimerRunning(Hover));
    EXPECT_FALSE(b.bar.IsPressed(ucScrollbar::PartSecondArrow));
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartFirstArrow)); // hot flags survive

    // A second press, held through the 500 ms delay, because Delay and Repeat do not run together
    // and the first half could only cover Delay.
    b.host.MouseDown(8, 190);
    b.host.Advance(500);
    ASSERT_TRUE(b.host.TimerRunning(Repeat));
    b.host.Send(platform::WM_CANCELMODE);
    EXPECT_FALSE(b.host.TimerRunning(Repeat));
}

TEST(ScrollbarDoubleClick, StepsTwice) {
    ArrowBar b;
    b.host.MouseDown(8, 190);
    b.host.MouseUp(8, 190);
    // A double click takes the place of the second press. The bar answers it by injecting an
    // ordinary press, which the host holds until DeliverInjectedPresses, so the second step runs
    // through the normal press handling: 50, 51, 52.
    b.host.DoubleClick(8, 190);
    EXPECT_EQ(b.host.InjectedPresses(), 1);
    b.host.DeliverInjectedPresses();
    b.host.MouseUp(8, 190);
    EXPECT_EQ(b.bar.Value(), 52);
    EXPECT_THAT(b.log,
        ElementsAre(
            "MouseDown 1 8,190", "Change 51", "MouseUp 1", "MouseDown 1 8,190", "Change 52", "MouseUp 1"));
}

TEST(ScrollbarPress, NeedsAKeyStateAndAPart) {
    ArrowBar b;
    // The point is on the second arrow, but wParam 0 says that no button is held, so the press
    // must be ignored.
    b.host.Send(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(8, 190));
    EXPECT_EQ(b.bar.Value(), 50);
    EXPECT_FALSE(b.host.TimerRunning(Delay));

    // The gap covers rows 16 to 22, so row 20 hits no part and there is nothing to press or
    // repeat.
    Bar gap(17, 39); // arrows and a 7-pixel gap
    gap.host.MouseDown(8, 20);
    EXPECT_EQ(gap.bar.PressedPart(), ucScrollbar::PartNone);
    EXPECT_FALSE(gap.host.TimerRunning(Delay));
}

TEST(ScrollbarHover, HotFlagSetByHoverAndClearedByTheHoverTimer) {
    ArrowBar b;
    b.host.MouseMove(8, 5);
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    EXPECT_TRUE(b.host.TimerRunning(Hover));
    EXPECT_EQ(b.host.TimerPeriod(Hover), 25u);

    // Moving straight to another part that can be hot moves the flag at once, without waiting for
    // the hover timer.
    b.host.MouseMove(8, 190); // another hot part takes over
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartSecondArrow));

    b.host.Advance(25); // pointer still there
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartSecondArrow));
    // Moves the pointer without sending a message. Only the timer's check of the pointer position
    // can notice this, and once nothing is hot it stops itself.
    b.host.SetPointerClient({ 8, 300 }); // left the bar without a move reaching it
    b.host.Advance(25);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartSecondArrow));
    EXPECT_FALSE(b.host.TimerRunning(Hover));
}

TEST(ScrollbarHover, ShiftHeldMoveAndTrackHoverChangeNothing) {
    ArrowBar b;
    // Shift makes the move's key state non-zero, and such a move does not count as hovering.
    b.host.MouseMove(8, 5, MK_SHIFT);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    b.host.MouseMove(8, 5);
    b.host.MouseMove(8, 150); // track: the flag stays until the timer looks
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    b.host.Advance(25);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
}

TEST(ScrollbarHover, PressOnTheHotPartClearsIt) {
    ArrowBar b;
    b.host.MouseMove(8, 5);
    b.host.MouseDown(8, 5);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    EXPECT_TRUE(b.bar.IsPressed(ucScrollbar::PartFirstArrow));

    // Read after the press, which stepped the value to 49 and moved the thumb; a position taken
    // earlier would belong to Value 50.
    const int thumbY = b.bar.ThumbPos() + 2;
    b.host.MouseUp(8, 5);
    b.host.MouseMove(8, thumbY);
    EXPECT_TRUE(b.bar.IsHot(ucScrollbar::PartThumb));
    b.host.MouseDown(8, thumbY);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartThumb));
}

TEST(ScrollbarDisabled, TakesNoPointerInput) {
    ArrowBar b;
    b.bar.SetEnabled(false);
    b.host.MouseMove(8, 5);
    b.host.MouseDown(8, 190);
    // The double click must not inject a press either, or a disabled bar would get one later.
    b.host.DoubleClick(8, 190);
    b.host.MouseUp(8, 190);
    EXPECT_THAT(b.log, IsEmpty());
    EXPECT_EQ(b.bar.Value(), 50);
    EXPECT_FALSE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    EXPECT_FALSE(b.host.TimerRunning(Delay));
    EXPECT_EQ(b.host.InjectedPresses(), 0);
}

TEST(ScrollbarDisabled, DisablingDuringAHoldStopsTheRepeat) {
    ArrowBar b;
    b.host.MouseDown(8, 190);
    // 500 ms of delay and two repeat ticks, so the bar is disabled in the middle of an active
    // repeat.
    b.host.Advance(600);
    b.bar.SetEnabled(false);
    // Read after disabling, so the check below concerns only changes that come later.
    const int value = b.bar.Value();
    b.host.Advance(1000);
    EXPECT_EQ(b.bar.Value(), value);
    EXPECT_FALSE(b.host.TimerRunning(Repeat));
    EXPECT_EQ(b.bar.PressedPart(), ucScrollbar::PartNone);
}

TEST(ScrollbarMessages, PaintAndSizeStayWithTheControlMouseReachesTheHostFirst) {
    ArrowBar b;
    std::vector<std::uint32_t> hostSaw;
    // Records each message that reaches the host's own window procedure, then passes it on to the
    // control's default handling so that behaviour stays the same.
    b.host.OwnWindow().SetProc(
        [&](platform::HWND, std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
            hostSaw.push_back(msg);
            return platform::UserControlWindowProc(b.bar, msg, wParam, lParam);
        });
    b.host.Paint();
    b.host.Resize(17, 150);
    b.host.MouseDown(8, 145);
    // Paint and size messages are missing here because the bar handled them itself. That the
    // resize did arrive shows in the second arrow's new start, 150 - 16 = 134.
    EXPECT_THAT(hostSaw, ElementsAre(platform::WM_LBUTTONDOWN));
    EXPECT_EQ(b.bar.SecondArrowRect().Top, 134);
    EXPECT_THAT(b.log, ElementsAre("MouseDown 1 8,145", "Change 51"));
}

TEST(ScrollbarMessages, MessagesForAnotherWindowAreIgnored) {
    ArrowBar b;
    bool handled = false;
    platform::LRESULT result = 7;
    std::uint32_t msg = platform::WM_LBUTTONDOWN;
    platform::WPARAM wParam = MK_LBUTTON;
    platform::LPARAM lParam = platform::MakeLParam(8, 190);
    // Calls the hook directly with the parent's window handle, once for each value of the first
    // argument. The message would step the bar if it were its own; handled and the result of 7
    // must come back untouched.
    b.bar.zSubclass_Proc(false, handled, result, b.host.Parent().Handle(), msg, wParam, lParam);
    msg = platform::WM_PAINT;
    b.bar.zSubclass_Proc(true, handled, result, b.host.Parent().Handle(), msg, wParam, lParam);
    EXPECT_FALSE(handled);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(b.bar.Value(), 50);
}

TEST(ScrollbarMessages, ThemeChangeReevaluatesAndRaisesThemeChanged) {
    ArrowBar b;
    int repaints = b.host.RepaintRequests();
    b.host.Send(platform::WM_THEMECHANGED);
    EXPECT_THAT(b.log, ElementsAre("ThemeChanged"));
    EXPECT_GT(b.host.RepaintRequests(), repaints);
    repaints = b.host.RepaintRequests();
    b.host.Send(platform::WM_SYSCOLORCHANGE);
    EXPECT_GT(b.host.RepaintRequests(), repaints);
}

TEST(ScrollbarMessages, DesignSurfaceUsesTheHostNotifications) {
    platform::TestHost host(17, 200);
    // Set before the control is created and reads its properties, since the hook is installed only
    // in run mode. This is why the test builds its host by hand instead of using Bar.
    host.SetRunMode(false);
    ucScrollbar bar(host);
    host.Attach(bar);
    bar.ReadProperties(Stored({ { "Value", 50 } }));
    host.MouseDown(8, 190); // no hook: no input handling
    EXPECT_EQ(bar.Value(), 50);
    host.Resize(17, 100);
    EXPECT_EQ(bar.SecondArrowRect().Top, 84);
    // White first, so that the button-face colour read from inside the thumb can only come from
    // the paint that follows.
    host.PaintSurface().Clear(platform::White);
    host.Paint(); // drawn through the host's paint notification
    EXPECT_EQ(host.PaintSurface().GetPixel(8, bar.ThumbRect().Top + 4),
        static_cast<std::int64_t>(*platform::SystemColor(platform::COLOR_BTNFACE)));
}

TEST(ScrollbarLifecycle, DestructionUnhooksAndStopsTheTimers) {
    platform::TestHost host(17, 200);
    // Held by pointer so that the bar can be destroyed while the host lives on, with its timers
    // and window still open to checks.
    auto bar = std::make_unique<ucScrollbar>(host);
    host.Attach(*bar);
    bar->ReadProperties({});
    // Hovering one arrow and pressing the other leaves both the hover and the delay timer running
    // at the moment of destruction.
    host.MouseMove(8, 5);
    host.MouseDown(8, 190);
    ASSERT_TRUE(host.TimerRunning(Delay));
    ASSERT_TRUE(host.TimerRunning(Hover));
    bar.reset();
    EXPECT_FALSE(host.TimerRunning(Delay));
    EXPECT_FALSE(host.TimerRunning(Hover));
    host.OwnWindow().SetProc(nullptr);
    host.MouseDown(8, 190); // reaches no dead control
    // Long enough for a leftover 25 ms hover tick or 500 ms delay tick to come due and call into
    // the destroyed bar.
    host.Advance(1000);
}

} // namespace
} // namespace scrollbar_test
