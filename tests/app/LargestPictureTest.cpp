// Pictures with the largest side the engine takes (32767) open, reduce and sketch in the window
// exactly as smaller ones do: tall and thin, and wide and flat, so that the test stays cheap.
#include "AppFixture.h"
#include "PointSampled.h"

#include "SketchEngine.h"
#include "TestSketchServices.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace apptest {
namespace {

// Writes a generated picture to a BMP, opens it through the window and compares what the panes
// hold with references built apart from the window. Gradient supplies the pixels, EngineSketch
// runs the engine directly on them, and PointSampled gives the expected reduction. The steps share
// one window and build on each other, so the pattern chosen last is still selected for the sketch
// after the reduction.
platform::Surface Gradient(int width, int height) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(
                x, y, platform::Rgb((x * 5 + y) & 0xFF, (y * 3 + x / 7) & 0xFF, (x * 7 + y * 13) & 0xFF));
    return s;
}

bool SamePixels(const platform::Surface& shown, const platform::Surface& expected) {
    // Sizes are compared first, so std::equal never reads past the end of a smaller shown image.
    return shown.Width() == expected.Width() && shown.Height() == expected.Height()
        && std::equal(expected.Bits(),
            expected.Bits() + static_cast<std::size_t>(expected.Width()) * expected.Height(), shown.Bits());
}

// The engine's own result for picture with the window's settings, made without a window.
platform::Surface EngineSketch(const platform::Surface& picture, int pattern, int effect) {
    sketch::test::TestSketchServices alone;
    alone.Uninterrupted = alone.OfferSourceBuffer = alone.OfferResultBuffer = true;
    alone.Effect = effect;
    alone.SetSource(picture.Width(), picture.Height(),
        std::vector<std::uint32_t>(
            picture.Bits(), picture.Bits() + static_cast<std::size_t>(picture.Width()) * picture.Height()));
    alone.MatchResultToSource();
    // A fresh state for each call, so nothing carries over from the pattern run before.
    sketch::SketchRunState state;
    if (pattern == 1)
        sketch::SketchPattern1(alone, state);
    else
        sketch::SketchPattern2(alone, state);
    platform::Surface result(picture.Width(), picture.Height());
    // std::copy checks no bounds: Result must hold no more than width times height pixels.
    std::copy(alone.Result.begin(), alone.Result.end(), result.Bits());
    return result;
}

class LargestPicture : public AppFixture, public ::testing::WithParamInterface<platform::Size> { };

TEST_P(LargestPicture, OpensReducesAndSketchesExactly) {
    const platform::Size size = GetParam();
    const platform::Surface picture = Gradient(size.Width, size.Height);
    ASSERT_TRUE(pictures::WriteBmp24(Path("largest.bmp"), picture).Ok);
    app::Quillmarrow_m& w = MakeWindow();
    Open(Path("largest.bmp"));
    // The message is evaluated only on failure, so front() is never called on an empty list.
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_EQ(
        w.lbl_Size_S->text().toStdString(), std::to_string(size.Width) + " * " + std::to_string(size.Height));
    EXPECT_TRUE(SamePixels(w.Pic_Orgn->Image(), picture));
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), picture));

    for (int pattern : { 1, 2 }) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        // Pattern 1 is button Opt[0] and pattern 2 is Opt[1].
        w.Opt[pattern - 1]->setChecked(true);
        w.cmd_Start_Click();
        EXPECT_TRUE(SamePixels(w.P[1]->Image(), EngineSketch(picture, pattern, w.hsDif->Value())));
    }

    w.VS_Stretch->SetValue(10);
    // Moving the bar changes only the labels; the panes are resized by this click.
    w.cmd_Stretch_Click();
    // The product is truncated: at 10 % a side of 32767 becomes 3276 and a side of 8 becomes 0, so
    // the reduced picture has no pixels and the comparisons below rest on its size.
    const int width = app::Quillmarrow_m::ReducedSize(size.Width, 10);
    const int height = app::Quillmarrow_m::ReducedSize(size.Height, 10);
    const platform::Surface reduced = PointSampled(picture, width, height);
    EXPECT_TRUE(SamePixels(w.P[0]->Image(), reduced));
    w.cmd_Start_Click();
    // Pattern 2 because the loop above ended with Opt[1] checked.
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), EngineSketch(reduced, 2, w.hsDif->Value())));
}

// Each picture has 32767 * 8 = 262136 pixels, where a square of that side would have over a
// billion.
INSTANTIATE_TEST_SUITE_P(Sides, LargestPicture,
    ::testing::Values(
        platform::Size { pictures::MaxPictureSide, 8 }, platform::Size { 8, pictures::MaxPictureSide }),
    [](const auto& info) { return info.param.Width > info.param.Height ? "WideAndFlat" : "TallAndThin"; });

} // namespace
} // namespace apptest
