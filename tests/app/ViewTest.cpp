// View scrolling and drag-panning: the bars shown for the pane's size, the two viewports
// kept at one offset, and a drag moving both panes with the ends pulled back by the bars.
#include "AppFixture.h"

#include "FormWidgets.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace apptest {
namespace {

class ViewFixture : public AppFixture {
protected:
    // A window with both panes extraWidth x extraHeight larger than their frames, shown and
    // laid out as after an open.
    app::Quillmarrow_m& Panes(int extraWidth, int extraHeight) {
        app::Quillmarrow_m& w = MakeWindow(1016);
        const int width = w.Pic_Base[0]->width() + extraWidth;
        const int height = w.Pic_Base[0]->height() + extraHeight;
        for (int i = 0; i < 2; ++i) {
            w.P[i]->SetPaneSize(width, height);
            w.P[i]->Move(0, 0);
            w.P[i]->setVisible(true);
            w.LayoutViewScrollbars(i);
        }
        return w;
    }
};

struct BarCase {
    const char* Name;
    int ExtraWidth; // pane size = frame size + extra
    int ExtraHeight;
    bool HShown;
    bool VShown;
    int HMax; // when shown
    int VMax;
};

class ViewBars : public ViewFixture, public ::testing::WithParamInterface<BarCase> { };

TEST_P(ViewBars, ShownExactlyWhenThePaneIsLargerThanTheFrame) {
    const BarCase c = GetParam();
    app::Quillmarrow_m& w = Panes(c.ExtraWidth, c.ExtraHeight);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(!w.HScrollbar[i].Host->isHidden(), c.HShown);
        EXPECT_EQ(!w.VScrollbar[i].Host->isHidden(), c.VShown);
        EXPECT_EQ(!w.Cmd_D[i]->isHidden(), c.HShown || c.VShown);
        EXPECT_EQ(w.HScrollbar[i]->Max(), c.HShown ? c.HMax : 100) << "a hidden bar keeps its range";
        EXPECT_EQ(w.VScrollbar[i]->Max(), c.VShown ? c.VMax : 100);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewBars,
    ::testing::Values(BarCase { "same size", 0, 0, false, false, 0, 0 },
        BarCase { "one wider", 1, 0, true, false, 1, 0 },
        BarCase { "wider only", 40, -10, true, false, 40, 0 },
        BarCase { "taller only", -10, 30, false, true, 0, 30 },
        BarCase { "wider and taller", 40, 30, true, true, 56, 46 }),
    [](const auto& info) {
        std::string name = info.param.Name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

using ViewScroll = ViewFixture;

TEST_F(ViewScroll, EitherSideMovesBothPanesAndTheOtherBar) {
    app::Quillmarrow_m& w = Panes(300, 200);
    w.HScrollbar[0]->SetValue(30);
    EXPECT_EQ(w.HScrollbar[1]->Value(), 30);
    EXPECT_EQ(w.P[0]->x(), -30);
    EXPECT_EQ(w.P[1]->x(), -30);
    w.VScrollbar[1]->SetValue(70);
    EXPECT_EQ(w.VScrollbar[0]->Value(), 70);
    EXPECT_EQ(w.P[0]->pos(), QPoint(-30, -70));
    EXPECT_EQ(w.P[1]->pos(), QPoint(-30, -70));
    // A relayout puts the bars back to 0, and the panes with them.
    w.LayoutViewScrollbars(0);
    EXPECT_EQ(w.P[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(w.P[1]->pos(), QPoint(0, 0));
}

TEST_F(ViewScroll, RelayoutWithoutANeededBarBringsThePanesBack) {
    app::Quillmarrow_m& w = Panes(300, 200);
    w.HScrollbar[0]->SetValue(40);
    w.VScrollbar[1]->SetValue(25);
    // Only the source side is laid out: the result side follows through the bars.
    w.P[0]->SetPaneSize(10, 10);
    w.P[1]->SetPaneSize(10, 10);
    w.LayoutViewScrollbars(0);
    EXPECT_TRUE(w.HScrollbar[0].Host->isHidden());
    EXPECT_EQ(w.HScrollbar[0]->Max(), 316) << "a hidden bar keeps its range";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 0);
        EXPECT_EQ(w.VScrollbar[i]->Value(), 0);
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
    }
}

TEST_F(ViewScroll, RelayoutPullsBackPanesThatADragLeftBeyondTheBars) {
    app::Quillmarrow_m& w = Panes(300, 200);
    w.CursorPos = [] { return platform::Point { 500, 400 }; };
    w.P_MouseDown(0, 1);
    // Past the near ends, with both bars at 0: nothing pulls the panes back during the drag.
    w.CursorPos = [] { return platform::Point { 900, 430 }; };
    w.P_MouseMove(0);
    w.P_MouseUp(0);
    ASSERT_EQ(w.P[1]->pos(), QPoint(400, 30));
    // Still larger than the frames: the bars stay, at 0, and the panes come to them.
    for (int i = 0; i < 2; ++i) {
        w.P[i]->SetPaneSize(w.P[i]->ScaleWidth() - 100, w.P[i]->ScaleHeight() - 100);
        w.LayoutViewScrollbars(i);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(w.HScrollbar[i].Host->isHidden());
        EXPECT_FALSE(w.VScrollbar[i].Host->isHidden());
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
    }
}

class ViewDrag : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Panes(100, 50);
        W().CursorPos = [this] { return pointer_; };
    }
    void MoveTo(int x, int y, int pane) {
        pointer_ = { x, y };
        W().P_MouseMove(pane);
    }
    platform::Point pointer_ { 500, 400 };
};

TEST_F(ViewDrag, DraggingOnePaneMovesBothAndTheirBars) {
    app::Quillmarrow_m& w = W();
    w.P_MouseDown(1, 1);
    EXPECT_EQ(w.P[1]->cursor().hotSpot(), QPoint(16, 14)) << "grabbing hand";
    MoveTo(470, 380, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.P[i]->pos(), QPoint(-30, -20));
        EXPECT_EQ(w.HScrollbar[i]->Value(), 30);
        EXPECT_EQ(w.VScrollbar[i]->Value(), 20);
    }
    // Past the far end: the bars stop at Max and pull both panes back there.
    MoveTo(300, 300, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 116);
        EXPECT_EQ(w.VScrollbar[i]->Value(), 66);
        EXPECT_EQ(w.P[i]->pos(), QPoint(-116, -66));
    }
    w.P_MouseUp(1);
    EXPECT_EQ(w.P[1]->cursor().hotSpot(), QPoint(12, 1)) << "pointing hand again";
    MoveTo(0, 0, 1);
    EXPECT_EQ(w.P[1]->pos(), QPoint(-116, -66)) << "no drag after the release";
}

TEST_F(ViewDrag, PastTheNearEndWithTheBarAtZeroThePanesStayWhereThePointerPutThem) {
    app::Quillmarrow_m& w = W();
    w.P_MouseDown(0, 1);
    MoveTo(520, 410, 0);
    EXPECT_EQ(w.P[0]->pos(), QPoint(20, 10));
    EXPECT_EQ(w.P[1]->pos(), QPoint(20, 10));
    EXPECT_EQ(w.HScrollbar[0]->Value(), 0);
    // Once the bar's value changes, the panes follow the bar again.
    MoveTo(490, 390, 0);
    EXPECT_EQ(w.P[0]->pos(), QPoint(-10, -10));
    EXPECT_EQ(w.HScrollbar[1]->Value(), 10);
}

TEST_F(ViewDrag, RightButtonStartsNoDrag) {
    app::Quillmarrow_m& w = W();
    w.P_MouseDown(0, 2);
    EXPECT_EQ(w.P[0]->cursor().hotSpot(), QPoint(12, 1));
    MoveTo(400, 300, 0);
    EXPECT_EQ(w.P[0]->pos(), QPoint(0, 0));
}

TEST_F(ViewDrag, RealMouseEventsOnThePaneDrag) {
    app::Quillmarrow_m& w = W();
    // The pane's own Qt events reach the handlers with the button masks.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(500, 400),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.P[0], &press);
    pointer_ = { 480, 395 };
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), QPointF(480, 395), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.P[0], &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), QPointF(480, 395),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.P[0], &release);
    EXPECT_EQ(w.P[1]->pos(), QPoint(-20, -5));
    EXPECT_EQ(w.VScrollbar[1]->Value(), 5);
}

} // namespace
} // namespace apptest
