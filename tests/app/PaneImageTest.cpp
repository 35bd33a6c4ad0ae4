// The pane's image, whose memory is made only when needed and shared until written, against a
// plain surface that makes, fills and copies everything at once: long random runs of every
// operation on two images must read the same pixels throughout, and a snapshot taken on the
// way keeps the pixels of its moment whatever follows.
#include "PaneImage.h"
#include "PaneSnapshot.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The obvious image: a surface of its own, cleared and copied eagerly.
struct PlainImage {
    platform::Color Background;
    platform::Surface Pixels;
};

void ExpectSame(const app::PaneImage& image, const PlainImage& plain, const std::string& where) {
    ASSERT_EQ(image.Width(), plain.Pixels.Width()) << where;
    ASSERT_EQ(image.Height(), plain.Pixels.Height()) << where;
    for (int y = -1; y <= image.Height(); ++y)
        for (int x = -1; x <= image.Width(); ++x)
            ASSERT_EQ(image.Pixel(x, y), plain.Pixels.GetPixel(x, y)) << where << " at " << x << "," << y;
    if (const platform::Surface* memory = image.Memory()) {
        ASSERT_EQ(memory->Width(), image.Width()) << where;
    }
}

platform::Surface RandomPicture(std::mt19937& random, int width, int height) {
    platform::Surface picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, random() & 0xFFFFFFu);
    return picture;
}

TEST(PaneImage, ReadsAsAPlainSurfaceThroughEveryOperation) {
    std::mt19937 random(20240518);
    // Two backgrounds, so that sharing an image without memory cannot take the wrong one.
    app::PaneImage images[2]
        = { app::PaneImage(platform::White), app::PaneImage(platform::Rgb(224, 224, 224)) };
    PlainImage plain[2] = { { platform::White, {} }, { platform::Rgb(224, 224, 224), {} } };
    for (PlainImage& p : plain)
        p.Pixels.Resize(0, 0, p.Background);
    // The last few snapshots, each with the plain pixels of its moment.
    std::vector<std::pair<app::PaneSnapshot, platform::Surface>> snapshots;
    for (int step = 0; step < 3000; ++step) {
        const int i = static_cast<int>(random() % 2);
        app::PaneImage& image = images[i];
        PlainImage& model = plain[i];
        const int width = static_cast<int>(random() % 6);
        const int height = static_cast<int>(random() % 5);
        std::string what;
        switch (random() % 9) {
        case 0:
            what = "Clear";
            image.Clear();
            model.Pixels.Clear(model.Background);
            break;
        case 1:
            what = "ClearAtSize";
            image.ClearAtSize(width, height);
            model.Pixels.Resize(width, height, model.Background);
            break;
        case 2:
            what = "ResizeKeep";
            image.ResizeKeep(width, height);
            model.Pixels.ResizeKeep(width, height, model.Background);
            break;
        case 3: {
            what = "Take";
            platform::Surface picture = RandomPicture(random, width, height);
            model.Pixels = picture;
            image.Take(std::move(picture));
            break;
        }
        case 4:
            what = "Share";
            image.Share(images[1 - i]);
            model.Pixels = plain[1 - i].Pixels;
            break;
        case 5:
        case 6:
            if (image.Width() > 0 && image.Height() > 0) {
                what = "Edit";
                const int x = static_cast<int>(random() % image.Width());
                const int y = static_cast<int>(random() % image.Height());
                const platform::Color c = random() & 0xFFFFFFu;
                image.Edit().SetPixel(x, y, c);
                model.Pixels.SetPixel(x, y, c);
            }
            break;
        case 7: {
            what = "Read";
            const platform::Surface& read = image.Read();
            ASSERT_EQ(read.Width(), model.Pixels.Width());
            ASSERT_TRUE(std::equal(read.Bits(),
                read.Bits() + static_cast<std::size_t>(read.Width()) * read.Height(), model.Pixels.Bits()));
            break;
        }
        case 8:
            what = "Snapshot";
            snapshots.emplace_back(app::PaneSnapshot(image), model.Pixels);
            if (snapshots.size() > 4)
                snapshots.erase(snapshots.begin());
            break;
        }
        const std::string where
            = "step " + std::to_string(step) + " (" + what + " on " + std::to_string(i) + ")";
        ExpectSame(images[0], plain[0], where);
        ExpectSame(images[1], plain[1], where);
        for (auto& [snapshot, pixels] : snapshots) {
            const platform::Surface& kept = snapshot.Pixels();
            ASSERT_EQ(kept.Width(), pixels.Width()) << where;
            ASSERT_EQ(kept.Height(), pixels.Height()) << where;
            ASSERT_TRUE(std::equal(kept.Bits(),
                kept.Bits() + static_cast<std::size_t>(kept.Width()) * kept.Height(), pixels.Bits()))
                << where << ": a snapshot changed";
        }
    }
}

TEST(PaneImage, HoldsNoMemoryUntilItsPixelsAreAskedForAndSharesUntilWritten) {
    app::PaneImage result(platform::White);
    result.ClearAtSize(4000, 3000);
    EXPECT_EQ(result.Memory(), nullptr) << "a cleared image costs nothing";
    EXPECT_EQ(result.Pixel(3999, 2999), platform::White);
    result.Clear();
    EXPECT_EQ(result.Memory(), nullptr);

    app::PaneImage source(platform::White);
    app::PaneImage original(platform::White);
    source.Take(platform::Surface(3, 2));
    const std::uint32_t* taken = source.Memory()->Bits();
    original.Share(source);
    EXPECT_TRUE(original.SharesWith(source));
    EXPECT_EQ(original.Memory()->Bits(), taken) << "no copy";
    // A write to either gives the writer a copy of its own; the other keeps the memory.
    source.Edit().SetPixel(0, 0, platform::Black);
    EXPECT_FALSE(original.SharesWith(source));
    EXPECT_EQ(original.Memory()->Bits(), taken);
    EXPECT_EQ(original.Pixel(0, 0), platform::White);
    // Clearing a shared image lets its memory go rather than filling the other's.
    source.Share(original);
    source.Clear();
    EXPECT_EQ(source.Memory(), nullptr);
    EXPECT_EQ(original.Memory()->Bits(), taken);
}

} // namespace
