// Display reduction: the reduced size and its rounding, the labels following VS_Stretch, the
// point-sampled shrink always taken from the full-size picture, and 100 % restoring it.
#include "AppFixture.h"
#include "PointSampled.h"

#include <QLabel>
#include <QPushButton>

#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

namespace apptest {
namespace {

// A picture whose every pixel differs, so that a sampling mistake shows.
platform::Surface Gradient(int width, int height) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, platform::Rgb(x & 0xFF, y & 0xFF, (x * 7 + y * 13) & 0xFF));
    return s;
}

bool SamePixels(const platform::Surface& a, const platform::Surface& b) {
    return a.Width() == b.Width() && a.Height() == b.Height()
        && std::equal(a.Bits(), a.Bits() + static_cast<std::size_t>(a.Width()) * a.Height(), b.Bits());
}

class ReductionFixture : public AppFixture {
protected:
    // The window as after opening a width x height picture.
    app::Quillmarrow_m& Loaded(int width, int height, int clientWidth = 1016) {
        const std::string path = Path("picture.bmp");
        original_ = Gradient(width, height);
        EXPECT_TRUE(pictures::WriteBmp24(path, original_).Ok);
        app::Quillmarrow_m& w = MakeWindow(clientWidth);
        Open(path);
        EXPECT_TRUE(dialogs_.Errors.empty());
        return w;
    }
    void Reduce(int percent) {
        W().VS_Stretch->SetValue(percent);
        W().cmd_Stretch_Click();
    }
    platform::Surface original_;
};

struct SizeCase {
    int Full;
    int Percent;
    int Reduced;
};

TEST(ReducedSize, RoundsTheProductThenTruncates) {
    const SizeCase cases[] = { { 1001, 33, 330 }, { 667, 33, 220 }, { 5, 10, 0 }, { 9, 10, 0 }, { 10, 10, 1 },
        { 640, 50, 320 }, { 641, 50, 320 }, { 451, 100, 451 }, { 0, 50, 0 }, { 32767, 99, 32439 } };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Full) + " at " + std::to_string(c.Percent));
        EXPECT_EQ(app::Quillmarrow_m::ReducedSize(c.Full, c.Percent), c.Reduced);
    }
}

using Reduction = ReductionFixture;

TEST_F(Reduction, MovingTheBarUpdatesOnlyTheLabels) {
    app::Quillmarrow_m& w = MakeWindow();
    platform::Surface big(1001, 667);
    w.Pic_Orgn->SetPicture(big);
    w.P[0]->SetPicture(big);
    w.VS_Stretch->SetEnabled(true);
    w.VS_Stretch->SetValue(33);
    EXPECT_EQ(w.lbl_Stretch->text().toStdString(), "33％");
    EXPECT_EQ(w.lbl_Size_S->text().toStdString(), "330 * 220");
    EXPECT_EQ(w.P[0]->ScaleWidth(), 1001) << "the panes change only on the button";
    w.VS_Stretch->SetValue(45);
    EXPECT_EQ(w.lbl_Stretch->text().toStdString(), "45％");
}

TEST_F(Reduction, ShrinksByPointSamplingFromTheFullPicture) {
    app::Quillmarrow_m& w = Loaded(101, 67);
    Reduce(50);
    ASSERT_EQ(w.P[0]->ScaleWidth(), 50);
    ASSERT_EQ(w.P[0]->ScaleHeight(), 33);
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), PointSampled(original_, 50, 33)));
    // 30 % after 50 % samples the full picture, not the 50 % copy.
    Reduce(30);
    ASSERT_EQ(w.P[0]->ScaleWidth(), 30);
    ASSERT_EQ(w.P[0]->ScaleHeight(), 20);
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), PointSampled(original_, 30, 20)));
    // The result pane takes the same size and is empty.
    EXPECT_EQ(w.P[1]->ScaleWidth(), 30);
    EXPECT_EQ(w.P[1]->ScaleHeight(), 20);
    EXPECT_EQ(w.P[1]->Point(29, 19), platform::White);
    // 100 % gives back the full picture exactly.
    Reduce(100);
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), original_));
    EXPECT_EQ(w.P[1]->ScaleWidth(), 101);
}

TEST_F(Reduction, TenPercentOfFiveByFiveIsNothing) {
    app::Quillmarrow_m& w = Loaded(5, 5);
    Reduce(10);
    EXPECT_EQ(w.P[0]->ScaleWidth(), 0);
    EXPECT_EQ(w.P[0]->ScaleHeight(), 0);
    EXPECT_EQ(w.P[1]->ScaleWidth(), 0);
    EXPECT_EQ(w.P[0]->Point(0, 0), -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(w.HScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.VScrollbar[i].Host->isHidden());
        EXPECT_TRUE(w.Cmd_D[i]->isHidden());
    }
    Reduce(100);
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), original_));
}

TEST_F(Reduction, ClearsAnEarlierResultAndRelaysTheBars) {
    app::Quillmarrow_m& w = Loaded(1200, 900);
    ASSERT_FALSE(w.HScrollbar[0].Host->isHidden());
    w.HScrollbar[0]->SetValue(50);
    w.P[1]->SetPixel(1, 1, platform::Black);
    Reduce(20);
    EXPECT_EQ(w.P[1]->Point(1, 1), platform::White);
    EXPECT_TRUE(w.HScrollbar[0].Host->isHidden());
    EXPECT_TRUE(w.HScrollbar[1].Host->isHidden());
    // Without a bar nothing could scroll the panes back: they return to the left edge.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.HScrollbar[i]->Value(), 0);
        EXPECT_EQ(w.P[i]->x(), 0);
    }
}

TEST_F(Reduction, PanesScrolledToTheFarEndStayInSight) {
    // A 1001 x 667 picture scrolled to its right end, then shown at 50 %: 500 x 333 panes,
    // narrower than their 628-pixel frames, with no bar to bring them back.
    app::Quillmarrow_m& w = Loaded(1001, 667, 1280);
    ASSERT_FALSE(w.HScrollbar[1].Host->isHidden());
    w.HScrollbar[1]->SetValue(w.HScrollbar[1]->Max());
    ASSERT_EQ(w.P[0]->x(), -389);
    Reduce(50);
    ASSERT_EQ(w.P[0]->ScaleWidth(), 500);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.HScrollbar[i].Host->isHidden());
        EXPECT_EQ(w.HScrollbar[i]->Value(), 0);
        EXPECT_EQ(w.P[i]->pos(), QPoint(0, 0));
    }
}

} // namespace
} // namespace apptest
