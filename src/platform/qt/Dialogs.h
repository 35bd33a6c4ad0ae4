// The common file dialogs and the message box, on Qt's own (non-native) widget dialogs so
// that they look and behave the same everywhere, under Xvfb too. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QWidget;

namespace platform {

// One entry of a file-type filter: what the user reads, and the patterns separated by ';'
// ("*.bmp;*.jpg").
struct FileFilter {
    std::string Description;
    std::string Patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The desktop platform's dialog flags that take effect here, with its numbers. Others
// (OFN_HIDEREADONLY 4, OFN_EXTENSIONDIFFERENT 1024) are accepted and have no effect.
enum FileDialogFlags : unsigned {
    OFN_OVERWRITEPROMPT = 0x2, // save: ask before an existing file is replaced
    OFN_PATHMUSTEXIST = 0x800, // the chosen file's folder must exist
    OFN_FILEMUSTEXIST = 0x1000, // open: the chosen file must exist
};

struct FileDialogRequest {
    std::string Title;
    std::vector<FileFilter> Filters;
    std::string InitialDir; // empty or missing: the current folder
    std::string InitialFile; // initial text of the file-name box, such as "*.bmp"
    unsigned Flags = 0;
    // Capacity of the caller's file-name buffer in characters, terminator included; a chosen
    // path that does not fit counts as a failure (no path returned). 0: no limit.
    std::size_t MaxFile = 0;
    // Added to a chosen name that has no extension ("png"; the desktop platform's default
    // extension), before the overwrite question is asked about it. Empty: none is added.
    std::string DefaultExtension;
};

// Parses the desktop platform's filter text: description and pattern alternating, separated
// by '|' (or by NUL characters); a trailing separator is allowed, a description without a
// pattern is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view text);

// Sets up a dialog for request (open or save): non-native, the default suffix asked, the filters,
// folder, initial file-name text and the flags. From the first call on, no file dialog of the
// process writes or reads a state file of its own (QtProject.conf).
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save);

// Modal dialogs over owner (may be nullptr). The path exactly as chosen (absolute, no
// extension added but the request's DefaultExtension), or empty on cancel or failure. A name typed with
// wildcards ("*.bmp", the usual initial text) lists the folder by that pattern and the dialog stays up.
std::optional<std::string> GetOpenFileName(QWidget* owner, const FileDialogRequest& request);
std::optional<std::string> GetSaveFileName(QWidget* owner, const FileDialogRequest& request);

enum class MessageIcon { None, Information, Warning, Critical, Question };

// A modal message box with an OK button.
void MessageBox(
    QWidget* owner, const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None);

} // namespace platform
