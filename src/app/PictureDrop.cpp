/*
 * Filters the window's drag and drop events. Enter, move and drop all go through the same test, a
 * harmless action and a local file, so the pointer feedback during the drag agrees with what a
 * drop will do. Only the drop itself queues the call to open.
 */
#include "PictureDrop.h"

#include "LocalFileUrl.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace app {

namespace {

// Copy when it is offered, else link; never move.
std::optional<Qt::DropAction> HarmlessAction(Qt::DropActions offered) {
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return std::nullopt;
}

} // namespace

std::optional<std::string> DroppedLocalFile(const QMimeData& data) {
    if (!data.hasUrls())
        return std::nullopt;
    for (const QUrl& url : data.urls())
        if (std::optional<std::string> path = LocalPathOf(url))
            return path;
    return std::nullopt;
}

PictureDrop::PictureDrop(QWidget* window, std::function<void(const std::string& path)> open)
    : QObject(window)
    , open_(std::move(open)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool PictureDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // Qt's drag-enter and drag-move events derive from QDropEvent, so the cast holds for all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<Qt::DropAction> action = HarmlessAction(drop->possibleActions());
    const std::optional<std::string> path
        = drop->mimeData() ? DroppedLocalFile(*drop->mimeData()) : std::nullopt;
    if (!action || !path) {
        drop->ignore();
        // Refused events are consumed too, so the window's own handlers do not see them.
        return true;
    }
    drop->setDropAction(*action);
    drop->accept();
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, file = *path] { open_(file); }, Qt::QueuedConnection);
    return true;
}

} // namespace app
