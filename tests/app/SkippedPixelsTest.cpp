// Files that do not set every pixel themselves open in the window with the loader's pixels, the
// skipped ones white; those cut short are refused with the loader's reason.
#include "AppFixture.h"

#include "SkippedPixelFixtures.h"
#include "pictures/Load.h"

namespace apptest {
namespace {

using SkippedPixels = AppFixture;

TEST_F(SkippedPixels, TheWindowShowsTheLoadersPixels) {
    // One window takes the whole list, so each picture must fully replace the one before.
    app::Quillmarrow_m& w = MakeWindow();
    const std::vector<testdib::Rgb> palette = testfixtures::SkippedPixelsPalette();
    int index = 0;
    for (const testfixtures::SkippedPixels& file : testfixtures::SkippedPixelFiles()) {
        SCOPED_TRACE(file.Name);
        // The same extension for each file says nothing about its format.
        const std::string path = Path("skipped" + std::to_string(index++) + ".pic");
        WriteWholeFile(path, file.Bytes);
        // Cleared so that the counts below concern this file alone.
        dialogs_.Errors.clear();
        Open(path);
        const pictures::PictureResult loaded = pictures::LoadPicture(path, platform::White);
        // A file without expected rows is one that must be refused, by the loader and the window
        // alike.
        if (file.Rows.empty()) {
            ASSERT_FALSE(loaded.Ok());
            ASSERT_EQ(dialogs_.Errors.size(), 1u);
            EXPECT_NE(dialogs_.Errors[0].find(loaded.Message), std::string::npos) << dialogs_.Errors[0];
            continue;
        }
        ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        const int width = loaded.Image.Width();
        const int height = loaded.Image.Height();
        ASSERT_EQ(w.P[0]->ScaleWidth(), width);
        ASSERT_EQ(w.P[0]->ScaleHeight(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows hold one character per pixel: a dot is a skipped pixel, expected white, and
                // the others are hexadecimal palette indexes, so 'a' picks palette[10].
                const char c = file.Rows[y][x];
                const testdib::Rgb entry = c == '.' ? testdib::Rgb { 255, 255, 255 }
                                                    : palette[std::stoi(std::string(1, c), nullptr, 16)];
                // The pane is compared with the loader and then with the expected colour, so a
                // mistake shared by both still shows.
                ASSERT_EQ(w.P[0]->Point(x, y), loaded.Image.GetPixel(x, y)) << x << "," << y;
                ASSERT_EQ(w.P[0]->Point(x, y), platform::Rgb(entry.R, entry.G, entry.B)) << x << "," << y;
            }
    }
}

} // namespace
} // namespace apptest
