// The file dialogs: filter text parsing, the dialog's set-up, and whole save and open runs
// driven the way a user would (typing a name, confirming the overwrite question).
#include "Dialogs.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace platform;

// Descriptions and patterns alternate, split by a bar or by a NUL. Trailing separators add no
// empty pair, and a description with no pattern after it is dropped rather than paired with
// nothing.
TEST(FileFilterText, ParsesDescriptionPatternPairs) {
    struct Case {
        std::string Text;
        std::vector<FileFilter> Expected;
    };
    // The NUL-separated case passes its length because a string built from the bare literal would
    // stop at the first NUL: 3 bytes for BMP, a NUL, 5 for the pattern and two NULs make 11.
    const Case cases[] = {
        { "Images|*.bmp;*.jpg", { { "Images", "*.bmp;*.jpg" } } },
        { "Images|*.bmp;*.jpg|", { { "Images", "*.bmp;*.jpg" } } },
        { "A|*.a|B|*.b||", { { "A", "*.a" }, { "B", "*.b" } } },
        { std::string("BMP\0*.bmp\0\0", 11), { { "BMP", "*.bmp" } } },
        { "Lonely description", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseFileFilter(c.Text), c.Expected);
    }
}

TEST(FileDialogSetup, TakesTitleFiltersFolderAndInitialText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogRequest request;
    request.Title = "ﾌｧｲﾙ名を付けて保存";
    request.Filters = { { "BMPﾌｧｨﾙ(*.bmp)", "*.bmp" }, { "Images", "*.bmp;*.jpg" } };
    request.InitialDir = dir.path().toStdString();
    request.InitialFile = "*.bmp";
    request.Flags = 1030;

    QFileDialog dialog;
    // The last argument chooses saving (true) or opening (false), as the acceptMode checks below
    // show.
    ConfigureFileDialog(dialog, request, true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(request.Title));
    // The tests depend on Qt's own dialog: a native one has no child widgets for findChild to
    // reach and type into.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    // With no default suffix Qt appends no extension, so a typed "abc" stays "abc".
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    // Semicolons become spaces, since Qt separates the patterns inside the brackets with spaces. A
    // description that already names its pattern is not trimmed, so the pattern shows twice.
    EXPECT_EQ(dialog.nameFilters(),
        (QStringList { QString::fromStdString("BMPﾌｧｨﾙ(*.bmp) (*.bmp)"), "Images (*.bmp *.jpg)" }));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "*.bmp");

    // Open without flags checks nothing: a typed name of a missing file is accepted.
    QFileDialog open;
    // One dialog is set up twice, so the second request has to replace the file mode left by the
    // first.
    ConfigureFileDialog(open, FileDialogRequest {}, false);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::AnyFile);
    FileDialogRequest mustExist;
    mustExist.Flags = OFN_FILEMUSTEXIST;
    ConfigureFileDialog(open, mustExist, false);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
}

namespace {
// Plays the user while a modal dialog runs: every few milliseconds, the top modal widget is
// handed to act. Gives up (closes it) after about two seconds.
class ModalDriver {
public:
    // Polling starts at once, but timeouts arrive only while an event loop runs. A driver must
    // therefore exist before the blocking dialog call, whose own loop then delivers them.
    explicit ModalDriver(std::function<void(QWidget*)> act)
        : act_(std::move(act)) {
        // The action is posted rather than run in the timer's slot: it may open a nested
        // modal loop (the overwrite question), during which this timer must keep polling.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The count is never reset, so the limit of 2000 polls, 1 ms apart, covers all the
            // modal widgets of one driver together, not each one.
            bool giveUp = ++polls_ > 2000;
            // poll_ is also the context object of the posted call: Qt discards calls still queued
            // for it when it is destroyed, so none runs with a dangling this.
            QMetaObject::invokeMethod(
                &poll_,
                [this, giveUp] {
                    // The widget is looked up when the posted call runs, not when the timer fired,
                    // because the dialog may have closed in between. The void casts give both
                    // branches of the conditional one type.
                    if (QWidget* modal = QApplication::activeModalWidget())
                        giveUp ? void(modal->close()) : void(act_(modal));
                },
                Qt::QueuedConnection);
        });
        poll_.start(1);
    }

private:
    std::function<void(QWidget*)> act_;
    // Declared after act_ and so destroyed before it: no call can run once the action is gone.
    QTimer poll_;
    int polls_ = 0;
};

// Any modal widget other than a file dialog is left alone, so an unexpected question box stays up
// until the driver gives up and closes it.
void TypeAndAccept(QWidget* modal, const QString& text) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog)
        return;
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(text);
    // QFileDialog::accept is protected, hence the call by name. It runs directly and returns only
    // after any question box it opens has been answered.
    QMetaObject::invokeMethod(dialog, "accept");
}
} // namespace

// The name comes back without ".bmp" although that is the only filter. The overwrite flag plays no
// part here, as no file "abc" exists.
TEST(FileDialogRun, SaveReturnsTheTypedNameWithoutExtension) {
    QTemporaryDir dir;
    FileDialogRequest request;
    request.InitialDir = dir.path().toStdString();
    request.InitialFile = "*.bmp";
    request.Filters = { { "BMP", "*.bmp" } };
    request.Flags = OFN_OVERWRITEPROMPT;
    ModalDriver driver([](QWidget* modal) { TypeAndAccept(modal, "abc"); });
    auto path = GetSaveFileName(nullptr, request);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, QDir(dir.path()).filePath("abc").toStdString());
}

// Accepting "*.bmp" brings the dialog up again with its existing filter. "*.jpg" matches no
// filter, so one is added in front with the pattern as its own description. Only "abc", the third
// entry, ends the call.
TEST(FileDialogRun, AWildcardNameListsByItAndIsNeverReturned) {
    QTemporaryDir dir;
    FileDialogRequest request;
    request.InitialDir = dir.path().toStdString();
    request.InitialFile = "*.bmp";
    request.Filters = { { "BMP", "*.bmp" } };
    std::vector<QString> seen; // the file-name text each time the dialog is up
    std::vector<QStringList> filters;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        seen.push_back(dialog->findChild<QLineEdit*>("fileNameEdit")->text());
        filters.push_back(dialog->nameFilters());
        if (seen.size() == 1)
            QMetaObject::invokeMethod(dialog, "accept"); // Enter on the initial "*.bmp"
        else if (seen.size() == 2)
            TypeAndAccept(dialog, "*.jpg");
        else
            TypeAndAccept(dialog, "abc");
    });
    auto path = GetSaveFileName(nullptr, request);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, QDir(dir.path()).filePath("abc").toStdString());
    // An ASSERT, because the lines below index into both vectors.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "*.bmp");
    EXPECT_EQ(filters[1], QStringList { "BMP (*.bmp)" }); // the matching filter is reused
    EXPECT_EQ(filters[2], (QStringList { "*.jpg (*.jpg)", "BMP (*.bmp)" }));
}

TEST(FileDialogRun, ReplacingAnExistingFileAsksOnlyWithTheOverwriteFlag) {
    for (unsigned flags : { unsigned(OFN_OVERWRITEPROMPT), 0u }) {
        SCOPED_TRACE(flags);
        QTemporaryDir dir;
        QFile existing(QDir(dir.path()).filePath("old.bmp"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        FileDialogRequest request;
        request.InitialDir = dir.path().toStdString();
        request.Flags = flags;
        int questions = 0;
        // With the flag set two modal widgets are stacked: the question opens inside the dialog's
        // accept, and the driver then sees the box on top. Clicking Yes lets the waiting accept
        // finish.
        ModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++questions;
                box->button(QMessageBox::Yes)->click();
            } else {
                TypeAndAccept(modal, "old.bmp");
            }
        });
        auto path = GetSaveFileName(nullptr, request);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, QDir(dir.path()).filePath("old.bmp").toStdString());
        EXPECT_EQ(questions, flags ? 1 : 0);
    }
}

TEST(FileDialogRun, CancelAndOverlongPathGiveNothing) {
    QTemporaryDir dir;
    FileDialogRequest request;
    request.InitialDir = dir.path().toStdString();
    {
        // The inner block ends this driver before the next one is made, so only one acts on the
        // second dialog.
        ModalDriver driver([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                dialog->reject();
        });
        EXPECT_FALSE(GetOpenFileName(nullptr, request).has_value());
    }
    // The path must fit the caller's buffer with its terminator.
    request.MaxFile = static_cast<std::size_t>(QDir(dir.path()).filePath("abc").size());
    ModalDriver driver([](QWidget* modal) { TypeAndAccept(modal, "abc"); });
    EXPECT_FALSE(GetOpenFileName(nullptr, request).has_value());
}

TEST(FileDialogRun, WritesNoStateFileOfItsOwn) {
    // Qt's dialog would keep its history in $XDG_CONFIG_HOME/QtProject.conf.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test_support::ScopedEnvironment homeVariable("HOME", home.path().toUtf8().constData());
    // Placed under the temporary home so that the directory walk at the end also covers it.
    test_support::ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData());
    QFile(home.filePath("picture.bmp")).open(QIODevice::WriteOnly);
    FileDialogRequest request;
    request.InitialDir = home.path().toStdString();
    request.Filters = { { "BMP", "*.bmp" } };
    ModalDriver driver([](QWidget* modal) { TypeAndAccept(modal, "picture.bmp"); });
    ASSERT_TRUE(GetOpenFileName(nullptr, request).has_value());
    ModalDriver again([](QWidget* modal) { TypeAndAccept(modal, "result.bmp"); });
    ASSERT_TRUE(GetSaveFileName(nullptr, request).has_value());

    QStringList written;
    // Hidden files and subfolders are included, so a configuration file at any depth would be
    // listed. The save call only returns a name, so "result.bmp" must not appear either.
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        written << it.next();
    EXPECT_EQ(written.join('\n').toStdString(), home.filePath("picture.bmp").toStdString());
}
