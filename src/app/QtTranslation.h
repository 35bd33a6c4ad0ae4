// Qt's own Japanese translation, so that the standard dialogs and message boxes speak
// Japanese like the window.
#pragma once

class QTranslator;

namespace app {

// Loads "qtbase_ja" from Qt's translations folder into translator and installs it in the
// application; false (nothing installed) when the translation is not there.
bool InstallQtJapaneseTranslation(QTranslator& translator);

} // namespace app
