// The scroll bar page: ucScrollbar in each of its four styles, horizontal and vertical,
// enabled and disabled, plus a bar too short for a track and bars posed with a pressed
// arrow and a pressed track segment.
#include "GalleryPage.h"

#include "QtControlHost.h"
#include "ucScrollbar.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

using controls::ucScrollbar;

constexpr int Across = 17;
constexpr int HorizontalLength = 100;
constexpr int VerticalLength = 90;

// The user-drawn style's requests, answered with one plain colour per part code and a
// darker colour for the pressed and hot states.
void PaintUserPart(platform::Surface& surface, std::int32_t x1, std::int32_t y1, std::int32_t x2,
    std::int32_t y2, std::int32_t ePart, std::int32_t eSTATE) {
    static const platform::Color colours[] = {
        platform::Rgb(120, 160, 220), // first arrow
        platform::Rgb(120, 160, 220), // second arrow
        platform::Rgb(235, 235, 210), // first track segment
        platform::Rgb(210, 235, 210), // second track segment
        platform::Rgb(200, 200, 200), // gap
        platform::Rgb(90, 120, 180), // thumb
    };
    const platform::Rect r { x1, y1, x2, y2 };
    platform::Color c = colours[ePart >= 0 && ePart < 6 ? ePart : 4];
    if (eSTATE != ucScrollbar::StateNormal)
        c = platform::Rgb(platform::RedOf(c) / 2, platform::GreenOf(c) / 2, platform::BlueOf(c) / 2);
    surface.FillRect(r, c);
    surface.FrameRect(r, platform::Rgb(60, 60, 60));
}

// One bar in its own host, built from stored properties as the main window's bars are.
ucScrollbar& AddBar(QGridLayout* grid, QWidget* page, int row, int column, int style, bool horizontal,
    bool enabled, int length, std::int64_t value) {
    const int width = horizontal ? length : Across;
    const int height = horizontal ? Across : length;
    auto* host = new platform::QtControlHost(page, width, height);
    host->setFixedSize(width, height);
    grid->addWidget(host, row, column, Qt::AlignLeft | Qt::AlignTop);
    auto& bar = host->Emplace<ucScrollbar>();
    if (style == 3)
        bar.OnPaint = PaintUserPart;
    platform::PropertyBag bag;
    bag.WriteBool("Enabled", enabled, true);
    bag.WriteInt("Value", value, 0);
    bag.WriteInt("Orientation", horizontal ? 1 : 0, 0);
    bag.WriteInt("Style", style, 0);
    bar.ReadProperties(bag);
    return bar;
}

QWidget* MakeScrollbarPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const char* headings[]
        = { "Style", "Horizontal", "Disabled", "Vertical", "Disabled", "Short", "Pressed" };
    for (int column = 0; column < 7; ++column)
        grid->addWidget(new QLabel(headings[column], page), 0, column);

    const char* styles[] = { "0 Classic", "1 Flat", "2 Visual style\n(no theme:\nclassic)", "3 User-drawn" };
    for (int style = 0; style < 4; ++style) {
        const int row = 1 + style;
        grid->addWidget(new QLabel(styles[style], page), row, 0);
        AddBar(grid, page, row, 1, style, true, true, HorizontalLength, 30);
        AddBar(grid, page, row, 2, style, true, false, HorizontalLength, 30);
        AddBar(grid, page, row, 3, style, false, true, VerticalLength, 60);
        AddBar(grid, page, row, 4, style, false, false, VerticalLength, 60);
        // 2m + 7 pixels: both arrows and a gap, no track.
        AddBar(grid, page, row, 5, style, false, true, 39, 0);

        // Posed: the first arrow held at Min stays pressed (no step, so no repeat), and in the
        // vertical bar a press on the lower track pages once and stays down.
        auto* posed = new QWidget(page);
        auto* posedGrid = new QGridLayout(posed);
        posedGrid->setContentsMargins(0, 0, 0, 0);
        ucScrollbar& arrow = AddBar(posedGrid, posed, 0, 0, style, true, true, HorizontalLength / 2, 0);
        ucScrollbar& track = AddBar(posedGrid, posed, 0, 1, style, false, true, VerticalLength, 0);
        track.SetChangeDelay(1000000); // hold the page without auto-repeat
        grid->addWidget(posed, row, 6, Qt::AlignLeft | Qt::AlignTop);
        QTimer::singleShot(300, posed, [&arrow, &track] {
            auto press = [](ucScrollbar& bar, int x, int y) {
                platform::Window* window = platform::Window::FromHandle(bar.hWnd());
                if (window)
                    window->SendMessage(
                        platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(x, y));
            };
            press(arrow, 5, 8);
            press(track, 8, VerticalLength - 20);
        });
    }
    grid->setColumnStretch(7, 1);
    grid->setRowStretch(5, 1);
    return page;
}

const gallery::GalleryRegistration registration("Scrollbar", MakeScrollbarPage);

} // namespace
