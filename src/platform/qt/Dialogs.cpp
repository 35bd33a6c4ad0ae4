#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

#include <mutex>

namespace platform {

namespace {
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// Qt reads a filter's patterns from the last parenthesised group of its text, separated by
// blanks; HideNameFilterDetails then shows the description alone.
QString QtFilter(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& p : Text(filter.Patterns).split(';', Qt::SkipEmptyParts))
        patterns << p.trimmed();
    return Text(filter.Description) + " (" + patterns.join(' ') + ")";
}

// The patterns of a Qt filter text: its last parenthesised group.
QString FilterPatterns(const QString& filter) {
    qsizetype open = filter.lastIndexOf('(');
    qsizetype close = filter.lastIndexOf(')');
    if (open < 0 || close < open)
        return filter.trimmed();
    return filter.mid(open + 1, close - open - 1).simplified();
}

// Lists the folder by a typed pattern: the filter of the same patterns when there is one,
// else the pattern as a filter of its own. The typed text stays in the file-name box.
void ApplyTypedPattern(QFileDialog& dialog, const QString& pattern) {
    const QString wanted = pattern.split(';', Qt::SkipEmptyParts).join(' ');
    QStringList filters = dialog.nameFilters();
    QString match;
    for (const QString& f : filters)
        if (FilterPatterns(f) == wanted)
            match = f;
    if (match.isEmpty()) {
        match = pattern + " (" + wanted + ")";
        filters.prepend(match);
        dialog.setNameFilters(filters);
    }
    dialog.selectNameFilter(match);
    dialog.selectFile(pattern);
}

// Qt's widget file dialog keeps its history, sidebar and view in the user's QtProject.conf
// (shared by every Qt program) when it is destroyed, and reads them back when it is made.
// The program keeps no configuration but its settings file, so the user-scope native
// settings are pointed below /dev/null, a file: nothing can be created there, even by root,
// the writes fail quietly and the reads find nothing. The program uses no QSettings itself.
void KeepNoDialogState() {
    static std::once_flag once;
    std::call_once(
        once, [] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null"); });
}

std::optional<std::string> Run(QWidget* owner, const FileDialogRequest& request, bool save) {
    QFileDialog dialog(owner);
    ConfigureFileDialog(dialog, request, save);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return std::nullopt;
        const QString& path = files.first();
        const QString name = QFileInfo(path).fileName();
        if (name.contains('*') || name.contains('?')) {
            // A name with wildcards is a pattern to list by, as in the desktop dialog, never a
            // file to write: the dialog shows again, listing what matches.
            ApplyTypedPattern(dialog, name);
            continue;
        }
        if ((request.Flags & OFN_PATHMUSTEXIST) && !QFileInfo(path).absoluteDir().exists()) {
            // The desktop dialog refuses such a name and stays open; here it is shown again.
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                QFileDialog::tr("The folder of %1 does not exist.").arg(QDir::toNativeSeparators(path)));
            continue;
        }
        if (request.MaxFile != 0 && static_cast<std::size_t>(path.size()) >= request.MaxFile)
            return std::nullopt;
        return path.toStdString();
    }
}
} // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '|' || c == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break; // the list's terminator
        filters.push_back({ parts[i], parts[i + 1] });
    }
    return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save) {
    KeepNoDialogState();
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.Flags & OFN_OVERWRITEPROMPT));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        !save && (request.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(Text(request.DefaultExtension));
    dialog.setWindowTitle(Text(request.Title));
    QStringList filters;
    for (const FileFilter& f : request.Filters)
        filters << QtFilter(f);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QDir dir(Text(request.InitialDir));
    if (!request.InitialDir.empty() && dir.exists())
        dialog.setDirectory(dir.absolutePath());
    if (!request.InitialFile.empty())
        dialog.selectFile(Text(request.InitialFile));
}

std::optional<std::string> GetOpenFileName(QWidget* owner, const FileDialogRequest& request) {
    return Run(owner, request, false);
}

std::optional<std::string> GetSaveFileName(QWidget* owner, const FileDialogRequest& request) {
    return Run(owner, request, true);
}

void MessageBox(QWidget* owner, const std::string& title, const std::string& text, MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MessageIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qtIcon, Text(title), Text(text), QMessageBox::Ok, owner);
    box.exec();
}

} // namespace platform
