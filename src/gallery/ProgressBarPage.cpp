// The progress bar page: GradientProgressBar in each of its nine border styles, its three
// block styles, with a space and other colours, and vertical bars at several values. The
// last horizontal bar can be set with the mouse.
#include "GalleryPage.h"

#include "GradientProgressBar.h"
#include "QtControlHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace {

using controls::GradientProgressBar;

using Properties = std::vector<std::pair<std::string, platform::PropertyValue>>;

// A bar created from stored properties, as the main window's layout creates its own.
GradientProgressBar& AddBar(QWidget* parent, int width, int height, const Properties& stored,
    platform::QtControlHost** hostOut = nullptr) {
    // The host is the widget the layouts place and the bar is built inside it, so both get the
    // same size. Fixing the size stops a layout from stretching the host away from the size it was
    // created with.
    auto* host = new platform::QtControlHost(parent, width, height);
    host->setFixedSize(width, height);
    auto& bar = host->Emplace<GradientProgressBar>();
    platform::PropertyBag bag;
    for (const auto& [key, value] : stored)
        bag.Set(key, value);
    bar.ReadProperties(bag);
    // Callers that place the bar in a layout need the host, which the returned bar reference does
    // not give them.
    if (hostOut)
        *hostOut = host;
    return bar;
}

QWidget* MakeProgressBarPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* columns = new QHBoxLayout(page);
    // Created without a parent because addLayout hands it to columns, which already belongs to
    // page.
    auto* grid = new QGridLayout();
    columns->addLayout(grid);

    struct Sample {
        const char* Label;
        Properties Stored;
    };
    // In the first nine rows Value is ten times the border style plus ten, so BorderStyle 3 shows
    // 40. The BorderStyle 8 row stores no BorderStyle at all and so shows what the bar uses when
    // that key is absent. The two Style rows share BorderStyle 5 and Value 47, leaving the block
    // style as their only difference.
    const std::vector<Sample> samples = {
        { "BorderStyle 0", { { "BorderStyle", std::int64_t { 0 } }, { "Value", std::int64_t { 10 } } } },
        { "BorderStyle 1", { { "BorderStyle", std::int64_t { 1 } }, { "Value", std::int64_t { 20 } } } },
        { "BorderStyle 2", { { "BorderStyle", std::int64_t { 2 } }, { "Value", std::int64_t { 30 } } } },
        { "BorderStyle 3", { { "BorderStyle", std::int64_t { 3 } }, { "Value", std::int64_t { 40 } } } },
        { "BorderStyle 4", { { "BorderStyle", std::int64_t { 4 } }, { "Value", std::int64_t { 50 } } } },
        { "BorderStyle 5", { { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 60 } } } },
        { "BorderStyle 6", { { "BorderStyle", std::int64_t { 6 } }, { "Value", std::int64_t { 70 } } } },
        { "BorderStyle 7", { { "BorderStyle", std::int64_t { 7 } }, { "Value", std::int64_t { 80 } } } },
        { "BorderStyle 8", { { "Value", std::int64_t { 90 } } } },
        { "Style 1",
            { { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 1 } },
                { "Value", std::int64_t { 47 } } } },
        { "Style 2 (solid)",
            { { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 2 } },
                { "Value", std::int64_t { 47 } } } },
        { "Space 2, colours",
            { { "BorderStyle", std::int64_t { 4 } }, { "Space", std::int64_t { 2 } },
                { "Style", std::int64_t { 2 } },
                { "BackColor", std::int64_t { platform::SystemColorRef(platform::COLOR_BTNFACE) } },
                { "BarColor", std::int64_t { platform::Rgb(40, 90, 210) } },
                { "BarColorTop", std::int64_t { platform::Rgb(170, 200, 250) } },
                { "BarColorBottom", std::int64_t { platform::Rgb(120, 160, 240) } },
                { "Value", std::int64_t { 75 } } } },
        { "Value 100", { { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 100 } } } },
        { "MouseChange (drag)",
            { { "BorderStyle", std::int64_t { 5 } }, { "MouseChange", true },
                { "Value", std::int64_t { 33 } } } },
    };
    int row = 0;
    for (const auto& sample : samples) {
        grid->addWidget(new QLabel(sample.Label, page), row, 0);
        auto* valueLabel = new QLabel(page);
        // AddBar fills this in before addWidget reads it; the same pattern serves the vertical
        // bars below.
        platform::QtControlHost* host = nullptr;
        auto& bar = AddBar(page, 141, 21, sample.Stored, &host);
        grid->addWidget(host, row, 1);
        grid->addWidget(valueLabel, row, 2);
        // The label pointer is copied, while bar is captured by reference and so refers to the
        // control itself, not to this loop's local name. The lambda runs long after the loop has
        // ended, so the bar must live as long as mouse events can reach it.
        auto showValue = [valueLabel, &bar] { valueLabel->setText(QString::number(bar.Value())); };
        // Shows the stored value at once; otherwise the label would stay blank until the first
        // mouse move.
        showValue();
        // The mouse sets the value after raising MouseMove, so the label follows a turn later.
        bar.MouseMove = [valueLabel, showValue](std::int16_t&, std::int16_t&, float&, float&) {
            // With valueLabel as the context object, Qt drops the pending call if the label is
            // destroyed before the event loop gets to it.
            QTimer::singleShot(0, valueLabel, showValue);
        };
        ++row;
    }

    // Vertical bars grow from the bottom.
    auto* vertical = new QVBoxLayout();
    columns->addLayout(vertical);
    vertical->addWidget(new QLabel("Orientation 1", page));
    auto* bars = new QHBoxLayout();
    vertical->addLayout(bars);
    // Each pair is a border style and a value. Only border style 6 gets block style 1, so { 6, 75
    // } becomes BorderStyle 6, Value 75, Style 1, while the other three get Style 0.
    const std::pair<std::int64_t, std::int64_t> verticalSamples[]
        = { { 8, 25 }, { 5, 50 }, { 6, 75 }, { 7, 100 } };
    for (const auto& [style, value] : verticalSamples) {
        platform::QtControlHost* host = nullptr;
        AddBar(page, 21, 141,
            { { "BorderStyle", style }, { "Orientation", std::int64_t { 1 } }, { "Value", value },
                { "Style", std::int64_t { style == 6 ? 1 : 0 } } },
            &host);
        bars->addWidget(host, 0, Qt::AlignTop);
    }
    // The two stretches take up spare room, keeping the bars below their heading and both columns
    // to the left.
    vertical->addStretch(1);
    columns->addStretch(1);
    return page;
}

// Runs before main and adds the page to the registry. GalleryPages() creates its list on first
// use, so the order in which the page files initialise does not matter. The name is the group box
// title, the sort key and the exact text to give on the command line.
const gallery::GalleryRegistration registration("ProgressBar", MakeProgressBarPage);

} // namespace
