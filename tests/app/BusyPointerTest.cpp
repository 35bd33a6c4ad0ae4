// The busy pointer: up while opening and reducing run on the window's thread, gone when they
// end, whichever way; never up for a run. (The failures of opening and saving, and that their
// messages come without it, are in the bad-input table.)
#include "AppFixture.h"

#include "BusyPointer.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>

namespace apptest {
namespace {

bool Busy() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// Whether the busy pointer was up each time the watched pane took a new size: a sign of the
// work in progress, since an open or a reduction resizes a shown source pane as it works.
class ResizeWatch : public QObject {
public:
    std::vector<bool> BusyAtResize;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            BusyAtResize.push_back(Busy());
        return false;
    }
};

TEST(BusyPointerGuard, UpForItsLifeOrUntilEndedAndNestsWithOthers) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        app::BusyPointer outer;
        EXPECT_TRUE(Busy());
        {
            app::BusyPointer inner;
            inner.End();
            inner.End();
            EXPECT_TRUE(Busy()) << "the outer one is still up";
        }
        EXPECT_TRUE(Busy());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

using BusyWork = AppFixture;

TEST_F(BusyWork, OpeningAndReducingShowItWhileTheyWork) {
    const std::string first = Path("first.bmp");
    const std::string second = Path("second.bmp");
    ASSERT_TRUE(pictures::WriteBmp24(first, platform::Surface(40, 30)).Ok);
    ASSERT_TRUE(pictures::WriteBmp24(second, platform::Surface(50, 20)).Ok);
    app::Quillmarrow_m& w = MakeWindow();
    w.show();
    Open(first);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ResizeWatch watch;
    w.P[0]->installEventFilter(&watch);
    Open(second);
    EXPECT_EQ(watch.BusyAtResize, std::vector<bool> { true }) << "the open";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    w.VS_Stretch->SetValue(50);
    w.cmd_Stretch_Click();
    EXPECT_EQ(watch.BusyAtResize, (std::vector<bool> { true, true })) << "the reduction";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs_.Errors.empty());
}

TEST_F(BusyWork, SavingShowsItWhileWritingAndTakesItAwayWhenDone) {
    std::vector<bool> busyAtWrite;
    writeBmp_ = [&](const std::string& path, const platform::Surface& picture) {
        busyAtWrite.push_back(Busy());
        return pictures::WriteBmp24(path, picture);
    };
    app::Quillmarrow_m& w = MakeWindow();
    w.P[1]->SetPaneSize(4, 3);
    for (bool jpeg : { false, true }) {
        SCOPED_TRACE(jpeg ? "JPEG" : "BMP");
        busyAtWrite.clear();
        dialogs_.Answers.push_back(Path(jpeg ? "out.jpg" : "out.bmp"));
        jpeg ? w.F_Save_JPG_Click() : w.F_Save_BMP_Click();
        // The JPEG's bitmap is its temporary file, written before the conversion.
        EXPECT_EQ(busyAtWrite, std::vector<bool> { true });
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("out.jpg"))));
}

TEST_F(BusyWork, ARunHasNoneAndAReductionInsideItHasItOnlyForItself) {
    const std::string path = Path("picture.bmp");
    ASSERT_TRUE(pictures::WriteBmp24(path, platform::Surface(20, 10)).Ok);
    app::Quillmarrow_m& w = MakeWindow();
    Open(path);
    int yields = 0;
    int busyYields = 0;
    w.YieldHook = [&] {
        ++yields;
        busyYields += QGuiApplication::overrideCursor() != nullptr;
        if (yields == 3) {
            w.VS_Stretch->SetValue(50);
            w.cmd_Stretch_Click();
        }
    };
    w.cmd_Start_Click();
    EXPECT_GT(yields, 3);
    EXPECT_EQ(busyYields, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace apptest
