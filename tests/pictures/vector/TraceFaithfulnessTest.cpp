// The traced drawing, written as SVG and PDF and rasterised back by other programs (rsvg-convert,
// pdftoppm) at the bitmap's size, against the bitmap: at most 4 % of the pixels differ (ink where
// the rendering is darker than half), every differing pixel lies on an edge of the bitmap (its
// 3 x 3 neighbourhood holds both colours), and no group of ink pixels larger than the speck size
// is lost. On small fixtures and on sketches
// of a photograph-like picture made by the engine's own row kernels.
#include "VectorTestSupport.h"

#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include "SketchRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <png.h>

namespace {

using pictures::InkBitmap;
using vectortest::TemporaryFolder;

bool HasProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Grey levels, row by row; empty when the file cannot be read.
using Grey = std::vector<std::uint8_t>;

Grey ReadPngGrey(const std::string& path, int width, int height) {
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_GRAY;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
        png_image_free(&image);
        return {};
    }
    Grey pixels(PNG_IMAGE_SIZE(image));
    const png_color white { 255, 255, 255 };
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr))
        return {};
    return pixels;
}

Grey ReadPgm(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    int w = 0, h = 0, maxValue = 0;
    Grey pixels;
    if (std::fscanf(file, "P5 %d %d %d", &w, &h, &maxValue) == 3 && std::fgetc(file) != EOF && w == width
        && h == height && maxValue == 255) {
        pixels.resize(static_cast<std::size_t>(w) * h);
        if (std::fread(pixels.data(), 1, pixels.size(), file) != pixels.size())
            pixels.clear();
    }
    std::fclose(file);
    return pixels;
}

// What the SVG and the PDF look like at the bitmap's size (72 dpi: a pixel is a point).
struct Renderings {
    Grey Svg;
    Grey Pdf;
};

Renderings Render(const InkBitmap& bitmap, int turdSize) {
    TemporaryFolder folder;
    pictures::TraceParameters parameters;
    parameters.TurdSize = turdSize;
    const pictures::TraceResult traced = pictures::Trace(bitmap, parameters);
    EXPECT_EQ(traced.Outcome, pictures::TraceOutcome::Traced) << traced.Message;
    const pictures::PageLayout page = pictures::LayOutPage(bitmap.Width(), bitmap.Height(), { 72, {}, 0 });
    EXPECT_TRUE(pictures::WriteSvg(folder.File("d.svg"), traced.Drawing, page, {}).Ok);
    EXPECT_TRUE(pictures::WritePdf(folder.File("d.pdf"), traced.Drawing, page, {}).Ok);
    const std::string size = std::to_string(bitmap.Width()) + " -h " + std::to_string(bitmap.Height());
    // --unlimited: a dense drawing's shape holds more than libxml2 takes by default in one attribute.
    const std::string svg = "rsvg-convert --unlimited -b white -w " + size + " -o " + folder.File("svg.png")
        + " " + folder.File("d.svg");
    const std::string pdf
        = "pdftoppm -r 72 -gray -singlefile " + folder.File("d.pdf") + " " + folder.File("pdf");
    EXPECT_EQ(std::system(svg.c_str()), 0) << svg;
    EXPECT_EQ(std::system(pdf.c_str()), 0) << pdf;
    return { ReadPngGrey(folder.File("svg.png"), bitmap.Width(), bitmap.Height()),
        ReadPgm(folder.File("pdf.pgm"), bitmap.Width(), bitmap.Height()) };
}

struct Comparison {
    double DifferingPercent = 0;
    int OffEdge = 0; // differing pixels whose neighbourhood holds one colour only
    int LostShapes = 0; // ink groups above the speck size with no pixel drawn
};

Comparison Compare(const InkBitmap& bitmap, const Grey& grey, int turdSize) {
    const int width = bitmap.Width(), height = bitmap.Height();
    auto drawn = [&](int x, int y) { return grey[static_cast<std::size_t>(y) * width + x] < 128; };
    // Outside the picture is paper, as potrace sees it: it rounds a shape off at the border too.
    auto inkAt
        = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && bitmap.Ink(x, y); };
    // A shape is lost when nothing of it shows: no pixel of it a quarter dark. potrace draws a
    // 1-pixel line thinner than a pixel, so half dark would miss lines that are plainly there.
    auto shows = [&](int x, int y) { return grey[static_cast<std::size_t>(y) * width + x] < 192; };
    Comparison result;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (drawn(x, y) == bitmap.Ink(x, y))
                continue;
            ++differing;
            bool ink = false, paper = false;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    (inkAt(nx, ny) ? ink : paper) = true;
            result.OffEdge += !(ink && paper);
        }
    result.DifferingPercent = 100.0 * differing / (static_cast<double>(width) * height);
    std::vector<bool> seen(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!bitmap.Ink(x, y) || seen[static_cast<std::size_t>(y) * width + x])
                continue;
            std::vector<std::pair<int, int>> group { { x, y } };
            seen[static_cast<std::size_t>(y) * width + x] = true;
            bool anyDrawn = false;
            for (std::size_t i = 0; i < group.size(); ++i) {
                const auto [gx, gy] = group[i];
                anyDrawn = anyDrawn || shows(gx, gy);
                for (int ny = std::max(gy - 1, 0); ny <= std::min(gy + 1, height - 1); ++ny)
                    for (int nx = std::max(gx - 1, 0); nx <= std::min(gx + 1, width - 1); ++nx)
                        if (bitmap.Ink(nx, ny) && !seen[static_cast<std::size_t>(ny) * width + nx]) {
                            seen[static_cast<std::size_t>(ny) * width + nx] = true;
                            group.emplace_back(nx, ny);
                        }
            }
            result.LostShapes += static_cast<int>(group.size()) > turdSize && !anyDrawn;
        }
    return result;
}

void ExpectFaithful(const InkBitmap& bitmap, int turdSize, const char* name) {
    const Renderings rendered = Render(bitmap, turdSize);
    for (const auto& [kind, grey] :
        { std::pair { "SVG", &rendered.Svg }, std::pair { "PDF", &rendered.Pdf } }) {
        SCOPED_TRACE(testing::Message() << name << ", " << kind);
        ASSERT_FALSE(grey->empty()) << "no rendering read back";
        const Comparison c = Compare(bitmap, *grey, turdSize);
        std::printf("%s, %s: %.2f %% of the pixels differ\n", name, kind, c.DifferingPercent);
        EXPECT_LE(c.DifferingPercent, 4.0);
        EXPECT_EQ(c.OffEdge, 0);
        EXPECT_EQ(c.LostShapes, 0);
    }
}

class TraceFaithfulness : public testing::Test {
protected:
    void SetUp() override {
        if (!HasProgram("rsvg-convert") || !HasProgram("pdftoppm"))
            GTEST_SKIP() << "rsvg-convert (librsvg2-bin) and pdftoppm (poppler-utils) are needed";
    }
};

TEST_F(TraceFaithfulness, SmallShapes) {
    const struct {
        const char* Name;
        std::vector<std::string> Rows;
    } fixtures[] = {
        { "a dot",
            { "........", "........", "...##...", "..####..", "..####..", "...##...", "........",
                "........" } },
        { "a 1-pixel line",
            { "..................", "..................", "..##############..", "..................",
                ".................." } },
        { "a ring",
            { "............", "....####....", "...######...", "..##....##..", "..##....##..", "..##....##..",
                "..##....##..", "...######...", "....####....", "............" } },
        { "a speck below the size", { "......", "......", "..##..", "......", "......", "......" } },
    };
    // Each alone on a 24 x 24 picture.
    for (const auto& fixture : fixtures) {
        std::vector<std::string> rows(24, std::string(24, '.'));
        for (std::size_t y = 0; y < fixture.Rows.size(); ++y)
            rows[4 + y].replace(3, fixture.Rows[y].size(), fixture.Rows[y]);
        ExpectFaithful(vectortest::FromRows(rows), 2, fixture.Name);
    }
}

// A photograph-like picture: soft shading, a few bright and dark discs, and fine noise.
std::vector<std::uint32_t> PhotoRow(int width, int height, int y) {
    std::vector<std::uint32_t> row(width);
    std::uint32_t noise = 2463534242u ^ static_cast<std::uint32_t>(y * 2654435761u);
    for (int x = 0; x < width; ++x) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        double level
            = 120 + 55 * std::sin(x / 23.0 + 2 * std::sin(y / 37.0)) + 35 * std::cos(y / 19.0 - x / 53.0);
        const double discs[][4]
            = { { 0.3, 0.4, 0.12, 70 }, { 0.7, 0.6, 0.18, -80 }, { 0.55, 0.2, 0.07, 60 } };
        for (const auto& d : discs)
            if (std::hypot(x - d[0] * width, y - d[1] * height) < d[2] * width)
                level += d[3];
        const int grey = std::clamp(static_cast<int>(level) + static_cast<int>(noise % 9) - 4, 0, 255);
        row[x] = platform::Rgb(std::min(grey + 10, 255), grey, std::max(grey - 10, 0));
    }
    return row;
}

InkBitmap SketchOfPhoto(int width, int height, int pattern, int effect) {
    InkBitmap drawing = InkBitmap::Create(width, height).value();
    std::vector<std::int16_t> here(width), below(width);
    std::vector<std::uint32_t> out(width);
    sketch::GreyRow(PhotoRow(width, height, 0).data(), width, here.data());
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height)
            sketch::GreyRow(PhotoRow(width, height, y + 1).data(), width, below.data());
        if (pattern == 1)
            sketch::MarkRow(here.data(), y + 1 < height ? below.data() : nullptr, width, width,
                sketch::EdgeEffect(effect), true, platform::White, out.data());
        else
            sketch::ThresholdRow(here.data(), width, sketch::LevelThreshold(effect), out.data());
        drawing.SetRowFromColors(y, out.data());
        std::swap(here, below);
    }
    return drawing;
}

TEST_F(TraceFaithfulness, SketchesOfAPhotograph) {
    ExpectFaithful(SketchOfPhoto(480, 320, 1, 10), 2, "pattern 1");
    ExpectFaithful(SketchOfPhoto(480, 320, 2, 10), 2, "pattern 2");
}

} // namespace
