// Qt's own messages (its picture readers' complaints about a damaged file, libpng's through
// Qt, colour-profile warnings) kept off the terminal: each failure already gets one line of
// ours, and Qt's would be glued between them when several jobs run at once.
#pragma once

namespace cli {

// Installs a message handler that drops every Qt message, except that a fatal one, which
// ends the process, is printed as one whole line first.
void SilenceQtMessages();

} // namespace cli
