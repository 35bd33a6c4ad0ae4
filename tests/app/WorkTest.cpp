// The window while an open or a save works on a worker thread: its thread handles events
// meanwhile, the window stays as it was until the work is done and ends as after an ordinary
// open or save, and what would start other work or end the window waits for the end.
#include "AppFixture.h"

#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>

namespace apptest {
namespace {

using namespace std::chrono_literals;

class WindowAtWork : public AppFixture {
protected:
    // The next work the window's hooks see waits until the window's thread has run during(),
    // from a timer: it fires only while the window handles events as it waits for the work.
    void HoldNextWork(std::function<void()> during) {
        holding_ = true;
        QTimer::singleShot(0, &W(), [this, during = std::move(during)] {
            ranDuringWork_ = W().Working();
            during();
            released_.set_value();
        });
    }
    // On the worker, in a hook: waits for the release when the work is held.
    void WaitIfHeld() {
        if (holding_.exchange(false)) {
            EXPECT_EQ(released_.get_future().wait_for(20s), std::future_status::ready);
        }
    }
    static bool Busy() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    }

    std::atomic<bool> holding_ { false };
    std::promise<void> released_;
    bool ranDuringWork_ = false;
};

TEST_F(WindowAtWork, AnOpenEndsAsOrdinaryAndWhatCameMeanwhileFollowsInOrder) {
    const std::string first = TestData("astronaut-64.jpg");
    const std::string second = Path("second.bmp");
    ASSERT_TRUE(pictures::WriteBmp24(second, platform::Surface(30, 20)).Ok);
    loadPicture_ = [this](const std::string& path) {
        WaitIfHeld();
        return pictures::LoadPicture(path);
    };
    app::Quillmarrow_m& w = MakeWindow();
    w.show();
    HoldNextWork([&] {
        EXPECT_TRUE(Busy());
        EXPECT_TRUE(w.P[0]->isHidden()) << "nothing changes before the picture is there";
        // A drop, the desktop's close request and an assistive technology's press of ｽﾀｰﾄ.
        EXPECT_FALSE(w.OpenPictureFile(second));
        w.close();
        w.cmd_Start_Click();
        EXPECT_FALSE(w.Unloaded());
        EXPECT_FALSE(w.Running());
    });
    EXPECT_TRUE(w.OpenPictureFile(first));
    EXPECT_TRUE(ranDuringWork_) << "the window's thread handled no event during the open";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.lbl_File->text().toStdString(), first);
    EXPECT_EQ(w.P[0]->ScaleWidth(), 64);
    EXPECT_FALSE(w.Unloaded());

    // The drop opens, the close writes the settings with its folder, and the press runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.lbl_File->text().toStdString(), second);
    EXPECT_TRUE(w.Unloaded());
    EXPECT_EQ(Quillmarrow_B::GetIniString("Section", "IMG_PATH", SettingsFile()), Path(""));
    EXPECT_TRUE(w.cmd_Clear->Enabled()) << "the run came last";
    EXPECT_EQ(w.P[1]->ScaleWidth(), 30);
    EXPECT_TRUE(dialogs_.Errors.empty());
}

TEST_F(WindowAtWork, ASaveWritesThePixelsOfItsMomentWhileThePaneGoesOn) {
    writeBmp_ = [this](const std::string& path, const platform::Surface& picture) {
        WaitIfHeld();
        return pictures::WriteBmp24(path, picture);
    };
    app::Quillmarrow_m& w = MakeWindow();
    w.P[1]->SetPaneSize(3, 2);
    w.P[1]->Cls();
    w.P[1]->SetPixel(1, 1, platform::Black);
    HoldNextWork([&] {
        EXPECT_TRUE(Busy());
        // A handler that writes the pane meanwhile (nothing may, but nothing must break).
        w.P[1]->SetPixel(1, 1, platform::Rgb(1, 2, 3));
        w.P[1]->SetPixel(0, 0, platform::Black);
    });
    dialogs_.Answers.push_back(Path("moment.bmp"));
    w.F_Save_BMP_Click();
    EXPECT_TRUE(ranDuringWork_);
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    const pictures::PictureResult saved = pictures::LoadPicture(Path("moment.bmp"));
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved.Image.GetPixel(1, 1), platform::Black);
    EXPECT_EQ(saved.Image.GetPixel(0, 0), platform::White);
    EXPECT_EQ(w.P[1]->Point(1, 1), platform::Rgb(1, 2, 3));
}

} // namespace
} // namespace apptest
