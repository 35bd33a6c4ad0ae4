// quillmarrow: turns a photograph into a pencil sketch. One window; no arguments.
#include "Quillmarrow_m.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Quillmarrow");

    // The standard dialogs and message boxes speak Japanese, like the window.
    QTranslator qtTranslation;
    if (qtTranslation.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    app::Quillmarrow_m window;
    window.Form_Load();
    window.show();
    return application.exec();
}
