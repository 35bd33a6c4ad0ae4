#include "LocalFileUrl.h"

#include <QUrl>

namespace app {

std::optional<std::string> LocalPathOf(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The path alone: toLocalFile() would put a "localhost" back in front of it.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    return path.toStdString();
}

} // namespace app
