// The push button page: ccXPButton in each of its five looks, with the main window's
// Japanese captions and font.
#include "GalleryPage.h"

#include "QtControlHost.h"
#include "ccXPButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

using controls::ButtonState;
using controls::ccXPButton;

struct Sample {
    const char* Look;
    const char* Caption;
    int Width;
    bool Enabled;
    // Brings the button into its look once the window is shown and active.
    std::function<void(platform::QtControlHost&, ccXPButton&)> Pose;
};

QWidget* MakeButtonPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const Sample samples[] = {
        { "Normal", "スタート", 73, true, nullptr },
        // The pointer is not really there, so hover and press are drawn directly.
        { "Hot", "中止", 65, true,
            [](platform::QtControlHost&, ccXPButton& b) { b.DrawButton(ButtonState::Hot); } },
        { "Pressed", "ｸﾘｱ", 65, true,
            [](platform::QtControlHost&, ccXPButton& b) { b.DrawButton(ButtonState::Pressed); } },
        // Without a window manager the window may never become active, so the focus message is
        // delivered directly.
        { "Focused", "&OK", 65, true,
            [](platform::QtControlHost& h, ccXPButton&) {
                h.OwnWindow().SendMessage(platform::WM_SETFOCUS, 0, 0);
            } },
        { "Default", "縮小", 49, true,
            [](platform::QtControlHost& h, ccXPButton&) { h.SetDisplayAsDefault(true); } },
        { "Disabled", "終了", 65, false, nullptr },
        { "Clipped", "とても長いキャプションです", 65, true, nullptr },
    };
    int row = 0;
    for (const auto& sample : samples) {
        grid->addWidget(new QLabel(sample.Look, page), row, 0);
        auto* host = new platform::QtControlHost(page, sample.Width, 29);
        host->setFixedSize(sample.Width, 29);
        host->SetInstanceName(std::string("cmd_") + sample.Look);
        grid->addWidget(host, row, 1);
        auto& button = host->Emplace<ccXPButton>();
        platform::PropertyBag bag;
        bag.Set("Caption", std::string(sample.Caption));
        bag.Set("Font", platform::JapaneseUiFont());
        bag.Set("Enabled", sample.Enabled);
        button.ReadProperties(bag);
        if (sample.Pose)
            QTimer::singleShot(300, host, [host, &button, pose = sample.Pose] { pose(*host, button); });
        ++row;
    }
    grid->setColumnStretch(2, 1);
    return page;
}

const gallery::GalleryRegistration registration("Button", MakeButtonPage);

} // namespace
