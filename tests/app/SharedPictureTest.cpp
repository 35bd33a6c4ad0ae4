// The source pane and the hidden original share the decoded picture's memory, and the empty
// result pane holds none: through opens and reductions in any order, every pane must read,
// paint and save exactly as plain copies and a cleared pane would.
#include "AppFixture.h"
#include "PointSampled.h"

#include "SketchEngine.h"
#include "TestSketchServices.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QImage>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace apptest {
namespace {

// Every pixel differs from its neighbours, so that a sampling or copying mistake shows.
platform::Surface Gradient(int width, int height, int seed) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(
                x, y, platform::Rgb((x * 5 + seed) & 0xFF, (y * 3 + seed) & 0xFF, (x * 7 + y * 13) & 0xFF));
    return s;
}

bool SamePixels(const app::PicturePane& pane, const platform::Surface& expected) {
    if (pane.ScaleWidth() != expected.Width() || pane.ScaleHeight() != expected.Height())
        return false;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (pane.Point(x, y) != expected.GetPixel(x, y))
                return false;
    const platform::Surface& image = pane.Image();
    return std::equal(expected.Bits(),
        expected.Bits() + static_cast<std::size_t>(expected.Width()) * expected.Height(), image.Bits());
}

// What the pane shows on screen is expected's pixels.
bool PaintsAs(app::PicturePane& pane, const platform::Surface& expected) {
    const QImage shown = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.width() != expected.Width() || shown.height() != expected.Height())
        return false;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            const platform::Color c = static_cast<platform::Color>(expected.GetPixel(x, y));
            if (shown.pixel(x, y) != qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)))
                return false;
        }
    return true;
}

struct Step {
    const char* What;
    int Open; // the picture opened (0 or 1), or -1
    int Percent; // the reduction made afterwards, or 0
};

class SharedPicture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        pictures_[0] = Gradient(37, 23, 1);
        pictures_[1] = Gradient(29, 41, 90);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(pictures::WriteBmp24(PicturePath(i), pictures_[i]).Ok);
    }
    std::string PicturePath(int i) const { return Path("picture" + std::to_string(i) + ".bmp"); }

    // The bytes F_Save_BMP writes now, and those a plain white surface of the same size gives.
    void ExpectSavedBmpIsTheBackground(const std::string& name) {
        dialogs_.Answers.push_back(Path(name));
        W().F_Save_BMP_Click();
        ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
        const platform::Surface white(W().P[1]->ScaleWidth(), W().P[1]->ScaleHeight());
        ASSERT_TRUE(pictures::WriteBmp24(Path("reference.bmp"), white).Ok);
        EXPECT_EQ(ReadWholeFile(Path(name)), ReadWholeFile(Path("reference.bmp")));
    }

    platform::Surface pictures_[2];
};

TEST_F(SharedPicture, PanesAndSavedBmpAreThoseOfPlainCopiesThroughOpensAndReductions) {
    app::Quillmarrow_m& w = MakeWindow();
    w.show();
    const Step steps[] = {
        { "open", 0, 0 },
        { "reduction after the open", -1, 50 },
        { "another reduction", -1, 37 },
        { "back to full size", -1, 100 },
        { "reduction again", -1, 10 },
        { "open after a reduction", 1, 0 },
        { "reduction of the new picture", -1, 66 },
        { "open of the first picture again", 0, 0 },
    };
    int shown = -1;
    int percent = 100;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.Open >= 0) {
            Open(PicturePath(step.Open));
            ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
            shown = step.Open;
            percent = 100;
        }
        if (step.Percent > 0) {
            w.VS_Stretch->SetValue(step.Percent);
            w.cmd_Stretch_Click();
            percent = step.Percent;
        }
        const platform::Surface& full = pictures_[shown];
        const int width = app::Quillmarrow_m::ReducedSize(full.Width(), percent);
        const int height = app::Quillmarrow_m::ReducedSize(full.Height(), percent);
        const platform::Surface source = percent == 100 ? full : PointSampled(full, width, height);

        EXPECT_TRUE(SamePixels(*w.Pic_Orgn, full)) << "the original stays whole";
        EXPECT_TRUE(SamePixels(*w.P[0], source));
        EXPECT_EQ(w.P[0]->SharesImageWith(*w.Pic_Orgn), percent == 100) << "shared exactly at full size";
        EXPECT_TRUE(PaintsAs(*w.P[0], source));
        // The result pane: empty at the source's size, as a cleared pane reads, paints and saves.
        const platform::Surface empty(width, height);
        EXPECT_TRUE(PaintsAs(*w.P[1], empty));
        ExpectSavedBmpIsTheBackground("result.bmp");
        EXPECT_TRUE(SamePixels(*w.P[1], empty));
    }
}

TEST_F(SharedPicture, ARunDrawsIntoTheEmptyResultAndLeavesTheSharedPictureAlone) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(PicturePath(0));
    w.Opt[1]->setChecked(true);
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(*w.Pic_Orgn, pictures_[0]));
    EXPECT_TRUE(SamePixels(*w.P[0], pictures_[0]));
    EXPECT_TRUE(w.P[0]->SharesImageWith(*w.Pic_Orgn));
    // The engine's own result for the same picture and effect index, made without a window.
    sketch::test::TestSketchServices alone;
    alone.Uninterrupted = alone.OfferSourceBuffer = alone.OfferResultBuffer = true;
    alone.Effect = w.hsDif->Value();
    const platform::Surface& picture = pictures_[0];
    alone.SetSource(picture.Width(), picture.Height(),
        std::vector<std::uint32_t>(
            picture.Bits(), picture.Bits() + static_cast<std::size_t>(picture.Width()) * picture.Height()));
    alone.MatchResultToSource();
    sketch::SketchRunState state;
    sketch::SketchPattern2(alone, state);
    platform::Surface expected(picture.Width(), picture.Height());
    std::copy(alone.Result.begin(), alone.Result.end(), expected.Bits());
    EXPECT_TRUE(SamePixels(*w.P[1], expected));
    // An open empties it again.
    Open(PicturePath(1));
    EXPECT_TRUE(SamePixels(*w.P[1], platform::Surface(29, 41)));
    ExpectSavedBmpIsTheBackground("after.bmp");
}

} // namespace
} // namespace apptest
