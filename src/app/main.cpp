// quillmarrow: turns a photograph into a pencil sketch. One window; no arguments.
#include "QtTranslation.h"
#include "Quillmarrow_m.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Quillmarrow");

    QTranslator qtTranslation;
    app::InstallQtJapaneseTranslation(qtTranslation);

    app::Quillmarrow_m window;
    window.Form_Load();
    window.show();
    return application.exec();
}
