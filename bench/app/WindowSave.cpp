// bench_app_save PICTURE PATTERN EFFECT OUTPUT: the real main window on the offscreen platform
// opens PICTURE, sketches it with the pattern (1 or 2) at the effect index, and saves the result
// through 名前を付けて保存(PNG) at OUTPUT, for bench/sketch-cli/compare-vector.sh to compare with
// the companion's PNG of the same picture and settings. Exits 0 when saved, 1 otherwise.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_save PICTURE PATTERN EFFECT OUTPUT
#include "AnswerDialogs.h"
#include "Quillmarrow_m.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PICTURE PATTERN EFFECT OUTPUT\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QTemporaryDir settings;
    bench::AnswerDialogs dialogs;
    dialogs.Path = argv[1];
    dialogs.SavePath = argv[4];
    app::Quillmarrow_m_Options options;
    options.Dialogs = &dialogs;
    options.SettingsFile = settings.filePath("Quilmarrow.ini").toStdString();
    options.ScreenTwips = platform::Size { 1280 * 15, 1024 * 15 };
    auto window = std::make_unique<app::Quillmarrow_m>(std::move(options));
    window->Form_Load();
    window->show();
    window->F_Open_Click();
    window->Opt[std::atoi(argv[2]) == 2 ? 1 : 0]->setChecked(true);
    window->hsDif->SetValue(std::atoi(argv[3]));
    window->cmd_Start_Click();
    window->F_Save_PNG_Click(); // an error ends the program with 1 (AnswerDialogs)
    return 0;
}
