/*
 * Loads and installs Qt's base catalogue; the translated texts last only as long as the caller's
 * translator object.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

bool InstallQtJapaneseTranslation(QTranslator& translator) {
    if (!translator.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace app
