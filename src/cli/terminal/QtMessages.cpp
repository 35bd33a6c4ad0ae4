#include "QtMessages.h"

#include "WriteAll.h"

#include <QString>
#include <QtGlobal>

#include <string>
#include <unistd.h>

namespace cli {

namespace {

void DropMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg)
        return;
    const std::string line = "quillmarrow-sketch: " + message.toStdString() + "\n";
    platform::WriteAll(STDERR_FILENO, line.data(), line.size());
}

} // namespace

void SilenceQtMessages() {
    qInstallMessageHandler(DropMessage);
}

} // namespace cli
