// The conventions of a Linux desktop, added to the window's own behaviour: a picture file
// dropped from a file manager opens as the open dialog would open it; the usual key
// shortcuts; the mouse wheel over the panes; names for screen readers, the panes' saying
// which picture is open, and nothing for them that the user cannot see.
#include "Quillmarrow_m.h"

#include "AccessibleTree.h"
#include "FormWidgets.h"
#include "PictureDrop.h"
#include "ViewWheel.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace app {

void Quillmarrow_m::WireDesktopConventions() {
    // A drop during a run follows the rules of an open during a run (OpenPictureFile).
    new PictureDrop(this, [this](const std::string& path) { OpenPictureFileWhenPainted(path); });

    // The menu keeps its entries and texts: the shortcuts are the window's, and each takes the
    // same path as its menu entry or button. Alt alone opens the menu bar through the style.
    auto shortcut = [this](const QKeySequence& keys, std::function<void()> act) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(act));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { F_Open->trigger(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { F_Save_BMP->trigger(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { F_Save_JPG->trigger(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { cmd_End_Click(); });
    // The entries after the BMP and JPEG saves show their keys in the menu.
    for (auto [action, keys] : { std::pair { F_Print, QKeySequence(Qt::CTRL | Qt::Key_P) },
             std::pair { E_Copy, QKeySequence(Qt::CTRL | Qt::Key_C) },
             std::pair { E_Paste, QKeySequence(Qt::CTRL | Qt::Key_V) } }) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action); // the window's, also while the menu bar is closed
    }
    shortcut(QKeySequence(Qt::Key_F10), [this] { menuBar()->setActiveAction(F_File->menuAction()); });

    auto* wheel = new ViewWheel(
        this, [this](int index, bool horizontal, int pixels) { P_Wheel(index, horizontal, pixels); },
        [this](int index, int steps, platform::Point global) { P_ZoomWheel(index, steps, global); });
    for (int i = 0; i < 2; ++i) {
        // The pane, the frame's inside around it and the frame's border alike.
        wheel->WatchViewport(P[i], i);
        wheel->WatchViewport(Pic_Base[i]->Inner(), i);
        wheel->WatchViewport(Pic_Base[i], i);
        wheel->WatchBar(HScrollbar[i].Host, i, true);
        wheel->WatchBar(VScrollbar[i].Host, i, false);
    }

    // The self-drawn controls without a caption of their own, named for screen readers by
    // what they belong to (the buttons read their captions).
    VS_Stretch.Host->setAccessibleName("表示画像の縮小");
    hsDif.Host->setAccessibleName("効果指数");
    GradientProgressBar1.Host->setAccessibleName("進捗");
    static const char* const sides[] = { "元画像", "変換結果" };
    for (int i = 0; i < 2; ++i) {
        HScrollbar[i].Host->setAccessibleName(QString(sides[i]) + "の横スクロール");
        VScrollbar[i].Host->setAccessibleName(QString(sides[i]) + "の縦スクロール");
        ShowAsPicture(P[i]);
    }
    // What the user never sees (the original's holder, the path, the pointer pictures under
    // the right pane) and the corner fillers, which do nothing, are no news to a screen reader.
    const std::initializer_list<QWidget*> unseen = { Pic_Orgn, lbl_File, Image1, Image2, Cmd_D[0], Cmd_D[1] };
    for (QWidget* widget : unseen)
        HideFromScreenReaders(widget);
    DescribePanes();
}

namespace {

QString PixelSize(int width, int height) {
    return QString("%1 × %2 ピクセル").arg(width).arg(height);
}

} // namespace

void Quillmarrow_m::DescribePanes() {
    // The path is lbl_File's, which holds it once a picture is open.
    const QString path = lbl_File->text();
    if (path.isEmpty()) {
        P[0]->setAccessibleName("元画像");
        P[0]->setAccessibleDescription("画像なし");
    } else {
        // A pasted picture says where it came from, as a file says its name.
        P[0]->setAccessibleName("元画像："
            + (fromClipboard_ ? QString("クリップボードから貼り付け") : QFileInfo(path).fileName()));
        QString description = path + "、" + PixelSize(Pic_Orgn->ScaleWidth(), Pic_Orgn->ScaleHeight());
        if (P[0]->ScaleWidth() != Pic_Orgn->ScaleWidth() || P[0]->ScaleHeight() != Pic_Orgn->ScaleHeight())
            description += "（縮小表示 " + PixelSize(P[0]->ScaleWidth(), P[0]->ScaleHeight()) + "）";
        P[0]->setAccessibleDescription(description);
    }
    P[1]->setAccessibleName("変換結果");
    switch (resultHeld_) {
    case ResultHeld::Nothing:
        P[1]->setAccessibleDescription("変換結果なし");
        break;
    case ResultHeld::Drawing:
        P[1]->setAccessibleDescription("変換中");
        break;
    case ResultHeld::Sketch:
        P[1]->setAccessibleDescription("変換結果あり、" + PixelSize(P[1]->ScaleWidth(), P[1]->ScaleHeight()));
        break;
    }
}

void Quillmarrow_m::P_Wheel(int index, bool horizontal, int pixels) {
    const int i = index & 1;
    Hosted<controls::ucScrollbar>& bar = horizontal ? HScrollbar[i] : VScrollbar[i];
    if (bar.Host->isHidden())
        return;
    const std::int64_t value = static_cast<std::int64_t>(bar->Value()) + pixels;
    bar->SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

} // namespace app
