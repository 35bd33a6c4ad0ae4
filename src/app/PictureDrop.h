// Picture files dropped onto the window from a file manager: the first local file among the
// dropped URLs opens as if chosen in the open dialog; anything that is not a local file is
// ignored, and a drag that offers none is refused.
#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace app {

// The path of the first local file among data's URLs (LocalPathOf); empty when there is none.
std::optional<std::string> DroppedLocalFile(const QMimeData& data);

// Makes window a drop target for picture files and hands each accepted drop's file to open,
// from the event queue once the drop has been answered, so that the file manager is not kept
// waiting by a message box. A drop is taken as a copy (or a link, when only that is offered),
// never as a move: the file manager must not remove the user's file.
class PictureDrop : public QObject {
public:
    PictureDrop(QWidget* window, std::function<void(const std::string& path)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::string&)> open_;
};

} // namespace app
