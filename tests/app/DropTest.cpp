// Picture files dropped onto the window: the first local file opens as the open dialog would
// open it (a failure explains itself and changes nothing); other drags are refused; the file
// manager is never asked to move the file; a drop during a run follows an open's rules.
#include "AppFixture.h"

#include "PictureDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace apptest {
namespace {

class Drop : public AppFixture {
protected:
    struct Answer {
        bool EnterAccepted = false;
        bool DropAccepted = false;
        Qt::DropAction Action = Qt::IgnoreAction;
    };

    // A drag over the window's client area and a drop there, as Qt delivers them from the
    // system's drag and drop; then the event queue, where the drop's open waits.
    Answer DragAndDrop(const QList<QUrl>& urls, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
        const QString& text = {}) {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        const QPoint at = W().rect().center();
        Answer answer;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&W(), &enter);
        answer.EnterAccepted = enter.isAccepted();
        QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&W(), &drop);
        answer.DropAccepted = drop.isAccepted();
        answer.Action = drop.dropAction();
        QApplication::processEvents();
        return answer;
    }
};

TEST_F(Drop, TheFirstLocalFileOpensAsTheOpenDialogWould) {
    app::Quillmarrow_m& w = MakeWindow();
    const std::string path = TestData("coffee-30x20.gif");
    const Answer answer = DragAndDrop(
        { QUrl("https://example.org/remote.jpg"), QUrl::fromLocalFile(QString::fromStdString(path)),
            QUrl::fromLocalFile(TestData("logo.ico").c_str()) });
    EXPECT_TRUE(answer.EnterAccepted);
    EXPECT_TRUE(answer.DropAccepted);
    EXPECT_EQ(answer.Action, Qt::CopyAction) << "the file manager is never told to move the file";
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_TRUE(dialogs_.OpenRequests.empty()) << "no dialog is shown";
    EXPECT_EQ(w.P[0]->ScaleWidth(), 30);
    EXPECT_EQ(w.P[1]->ScaleHeight(), 20);
    EXPECT_EQ(w.lbl_File->text().toStdString(), path);
    EXPECT_EQ(Quillmarrow_B::ImgPath, std::string(QUILLMARROW_TEST_DATA) + "/app");
    EXPECT_TRUE(w.cmd_Start->Enabled());
}

// An open from outside (a drop, the command line) that comes before a shown window has painted
// waits for that paint, and then runs: the controls are on the screen before the open begins.
TEST_F(Drop, AnOpenBeforeTheFirstPaintWaitsForIt) {
    app::Quillmarrow_m& w = MakeWindow();
    w.show();
    // Whether 終了 had painted when the opened picture's pane was shown.
    struct Watch : QObject {
        QObject* Button = nullptr;
        bool Painted = false;
        std::optional<bool> PaintedAtOpen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == Button && event->type() == QEvent::Paint)
                Painted = true;
            else if (watched != Button && event->type() == QEvent::Show && !PaintedAtOpen)
                PaintedAtOpen = Painted;
            return false;
        }
    } watch;
    watch.Button = w.cmd_End.Host;
    w.cmd_End.Host->installEventFilter(&watch);
    w.P[0]->installEventFilter(&watch);

    w.OpenPictureFileWhenPainted(TestData("coffee-30x20.gif"));
    EXPECT_TRUE(w.P[0]->isHidden()) << "opened before the window painted";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.P[0]->isHidden(); }));
    ASSERT_TRUE(watch.PaintedAtOpen.has_value());
    EXPECT_TRUE(*watch.PaintedAtOpen) << "the controls were not painted before the open";
    EXPECT_EQ(w.P[0]->ScaleWidth(), 30);
    // Once painted, an open from outside runs at once.
    w.OpenPictureFileWhenPainted(TestData("logo.ico"));
    EXPECT_EQ(w.P[0]->ScaleWidth(), 48);
}

TEST_F(Drop, WhatIsNoLocalFileIsRefused) {
    struct Case {
        const char* Name;
        QList<QUrl> Urls;
        Qt::DropActions Offered;
        QString Text;
    };
    const std::string path = TestData("coffee-30x20.gif");
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(path));
    const Case cases[] = {
        { "remote only", { QUrl("https://example.org/a.jpg"), QUrl("sftp://host/b.jpg") }, Qt::CopyAction,
            {} },
        // Qt makes "//otherhost/..." of it, which Linux reads as the local /otherhost/...
        { "a file of another host", { QUrl("file://otherhost" + file.path()) }, Qt::CopyAction, {} },
        { "text", {}, Qt::CopyAction, QString::fromStdString(path) },
        { "a move alone", { file }, Qt::MoveAction, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        app::Quillmarrow_m& w = MakeWindow();
        const Answer answer = DragAndDrop(c.Urls, c.Offered, c.Text);
        EXPECT_FALSE(answer.EnterAccepted);
        EXPECT_FALSE(answer.DropAccepted);
        EXPECT_TRUE(dialogs_.Errors.empty());
        EXPECT_TRUE(w.P[0]->isHidden());
        EXPECT_FALSE(w.cmd_Start->Enabled());
    }
    // A link is harmless: taken when no copy is offered.
    MakeWindow();
    EXPECT_EQ(DragAndDrop({ file }, Qt::LinkAction | Qt::MoveAction).Action, Qt::LinkAction);
    EXPECT_EQ(W().P[0]->ScaleWidth(), 30);
    // "localhost" names this machine.
    MakeWindow();
    EXPECT_TRUE(DragAndDrop({ QUrl("file://localhost" + file.path()) }).DropAccepted);
    EXPECT_EQ(W().P[0]->ScaleWidth(), 30);
}

TEST_F(Drop, AFileThatIsNoPictureExplainsItselfAndChangesNothing) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(TestData("astronaut-64.jpg"));
    const std::string folder = Quillmarrow_B::ImgPath;
    const std::string bad = Path("notes.txt");
    WriteWholeFile(bad, "not a picture");
    EXPECT_TRUE(DragAndDrop({ QUrl::fromLocalFile(QString::fromStdString(bad)) }).DropAccepted);
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_NE(dialogs_.Errors[0].find(bad), std::string::npos);
    EXPECT_EQ(w.P[0]->ScaleWidth(), 64);
    EXPECT_EQ(Quillmarrow_B::ImgPath, folder);
}

TEST_F(Drop, DuringARunItKeepsStartDisabledAsAnOpenDoes) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(TestData("astronaut-64.jpg"));
    int yields = 0;
    bool checked = false;
    w.YieldHook = [&] {
        ++yields;
        if (yields == 2)
            DragAndDrop({ QUrl::fromLocalFile(TestData("coffee-30x20.gif").c_str()) });
        if (yields == 3) {
            checked = true;
            EXPECT_EQ(W().P[0]->ScaleWidth(), 30);
            EXPECT_FALSE(W().cmd_Start->Enabled());
        }
    };
    w.cmd_Start_Click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.cmd_Start->Enabled());
}

} // namespace
} // namespace apptest
