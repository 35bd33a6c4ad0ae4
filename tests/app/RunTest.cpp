// Run control: a run of either pattern over the panes, the states before, during and after
// it, cancelling, and what other handlers may do during the run's yields.
#include "AppFixture.h"

#include "PaneSketchServices.h"
#include "pictures/BmpWriter.h"
#include "pictures/Load.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <random>

namespace apptest {
namespace {

int Grey(platform::Color c) {
    return (platform::RedOf(c) + platform::GreenOf(c) + platform::BlueOf(c) + 1) / 3;
}

// Pattern 1 by its definition, with effect index dif(x) for the column pass at column x and
// dif(-1 - y) for the row pass at row y.
template <class Dif> platform::Surface ReferencePattern1(const platform::Surface& src, Dif dif) {
    platform::Surface out(src.Width(), src.Height());
    out.Clear(platform::White);
    for (int x = 0; x < src.Width(); ++x)
        for (int y = 0; y + 1 < src.Height(); ++y)
            if (std::abs(Grey(src.GetPixel(x, y)) - Grey(src.GetPixel(x, y + 1))) > dif(x))
                out.SetPixel(x, y, platform::Black);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x + 1 < src.Width(); ++x)
            if (std::abs(Grey(src.GetPixel(x, y)) - Grey(src.GetPixel(x + 1, y))) > dif(-1 - y))
                out.SetPixel(x, y, platform::Black);
    return out;
}

// Pattern 2 by its definition, columns below `columns` only.
platform::Surface ReferencePattern2(const platform::Surface& src, int dif, int columns) {
    platform::Surface out(src.Width(), src.Height());
    out.Clear(platform::White);
    for (int x = 0; x < std::min(columns, src.Width()); ++x)
        for (int y = 0; y + 1 < src.Height(); ++y)
            out.SetPixel(x, y, Grey(src.GetPixel(x, y)) > 111 - dif ? platform::White : platform::Black);
    return out;
}

platform::Surface Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, random() & 0xFFFFFFu);
    return s;
}

::testing::AssertionResult SamePixels(const platform::Surface& actual, const platform::Surface& expected) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height();
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.GetPixel(x, y) != expected.GetPixel(x, y))
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << ": " << actual.GetPixel(x, y) << " instead of "
                    << expected.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

class RunFixture : public AppFixture {
protected:
    app::Quillmarrow_m& Loaded(const platform::Surface& picture, int dif = 10) {
        picture_ = picture;
        const std::string path = Path("source.bmp");
        EXPECT_TRUE(pictures::WriteBmp24(path, picture).Ok);
        app::Quillmarrow_m& w = MakeWindow();
        Open(path);
        EXPECT_TRUE(dialogs_.Errors.empty());
        w.hsDif->SetValue(dif);
        w.YieldHook = [this] {
            ++yields_;
            captions_.push_back(W().lblPercent->text().toStdString());
            if (onYield_)
                onYield_(yields_);
        };
        return w;
    }

    void ExpectFinishedState() {
        app::Quillmarrow_m& w = W();
        EXPECT_FALSE(w.Running());
        EXPECT_TRUE(w.lblPercent->text().isEmpty());
        EXPECT_EQ(w.GradientProgressBar1->Value(), 0);
        EXPECT_TRUE(w.GradientProgressBar1.Host->isHidden());
        EXPECT_TRUE(w.cmd_Start->Enabled());
        EXPECT_FALSE(w.cmd_Can->Enabled());
        EXPECT_TRUE(w.cmd_Clear->Enabled());
        EXPECT_TRUE(w.Opt[0]->isEnabled());
        EXPECT_TRUE(w.hsDif->Enabled());
    }

    platform::Surface picture_;
    int yields_ = 0;
    std::vector<std::string> captions_;
    std::function<void(int)> onYield_;
};

using RunPatterns = RunFixture;

TEST_F(RunPatterns, PatternOneMatchesItsDefinition) {
    app::Quillmarrow_m& w = Loaded(Noise(13, 9, 1), 60);
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern1(picture_, [](int) { return 60; })));
    EXPECT_EQ(yields_, 13 + 9);
    ExpectFinishedState();
}

TEST_F(RunPatterns, PatternTwoMatchesItsDefinition) {
    app::Quillmarrow_m& w = Loaded(Noise(11, 7, 2), 30);
    w.Opt[1]->setChecked(true);
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 30, 11)));
    EXPECT_EQ(yields_, 11);
    ExpectFinishedState();
}

TEST_F(RunPatterns, RunningStateAndProgressAtEveryStep) {
    app::Quillmarrow_m& w = Loaded(Noise(3, 2, 3));
    w.P[1]->SetPixel(0, 1, platform::Black); // cleared at the start of the run
    bool checked = false;
    onYield_ = [&](int step) {
        if (step != 1)
            return;
        checked = true;
        EXPECT_TRUE(w.Running());
        EXPECT_FALSE(w.cmd_Start->Enabled());
        EXPECT_TRUE(w.cmd_Can->Enabled());
        EXPECT_FALSE(w.GradientProgressBar1.Host->isHidden());
        EXPECT_EQ(w.GradientProgressBar1->Value(), 20);
        EXPECT_FALSE(w.cmd_Clear->Enabled());
        EXPECT_EQ(w.P[1]->Point(0, 1), platform::White);
        // Everything but the start button stays usable.
        EXPECT_TRUE(w.Opt[1]->isEnabled());
        EXPECT_TRUE(w.hsDif->Enabled());
        EXPECT_TRUE(w.cmd_Stretch->Enabled());
        EXPECT_TRUE(w.F_Open->isEnabled());
    };
    w.cmd_Start_Click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(captions_, (std::vector<std::string> { " 20%", " 40%", " 60%", " 80%", " 100%" }));
}

// Whether the result shows columns below `done` as in `full` and the rest as the background.
::testing::AssertionResult ShowsColumns(
    const platform::Surface& actual, const platform::Surface& full, int done) {
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
            const platform::Color expected = x < done ? full.GetPixel(x, y) : platform::White;
            if (actual.GetPixel(x, y) != expected)
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << " with " << done << " columns done";
        }
    return ::testing::AssertionSuccess();
}

// Without the test's hook the window runs its own event passes, at most one a millisecond, and
// the engine may hold columns back between them: whenever events are processed the result must
// show exactly the columns done, and a cancel keeps exactly those. The window's clock advances
// by a fortieth of the interval at every reading, so a pass comes about every forty columns.
TEST_F(RunPatterns, BetweenTheWindowsOwnEventPassesTheResultStaysExact) {
    app::Quillmarrow_m& w = Loaded(Noise(600, 60, 6), 30);
    w.YieldHook = nullptr;
    std::int64_t now = 0;
    w.PassClockNs = [&now] { return now += app::PaneSketchServices::PassIntervalNs / 40; };
    w.Opt[1]->setChecked(true);
    const platform::Surface full = ReferencePattern2(picture_, 30, 600);
    int passes = 0;
    int cancelledAt = -1;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.Running() || cancelledAt >= 0)
            return;
        EXPECT_TRUE(ShowsColumns(w.P[1]->Image(), full, w.RunState.X));
        if (++passes == 3) {
            cancelledAt = w.RunState.X;
            w.cmd_Can_Click();
        }
    });
    probe.start(0);
    w.cmd_Start_Click();
    probe.stop();
    ASSERT_GE(cancelledAt, 40) << "columns were held back between the passes";
    EXPECT_LT(cancelledAt, 600);
    EXPECT_TRUE(ShowsColumns(w.P[1]->Image(), full, cancelledAt));
    ExpectFinishedState();
}

using RunCancel = RunFixture;

TEST_F(RunCancel, KeepsThePartialResultAndRestoresTheControls) {
    app::Quillmarrow_m& w = Loaded(Noise(10, 6, 4), 20);
    w.Opt[1]->setChecked(true);
    // Cancelled during the yield of the fourth column: three columns are done.
    onYield_ = [&](int step) {
        if (step == 4)
            w.cmd_Can_Click();
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 4);
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 20, 3)));
    ExpectFinishedState();
}

TEST_F(RunCancel, AtTheLastStepOnlyTheLastColumnIsMissing) {
    app::Quillmarrow_m& w = Loaded(Noise(10, 6, 5), 20);
    w.Opt[1]->setChecked(true);
    onYield_ = [&](int step) {
        if (step == 10)
            w.cmd_Can_Click();
    };
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 20, 9)));
    ExpectFinishedState();
    // A new run starts with the flag cleared.
    onYield_ = nullptr;
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 20, 10)));
}

TEST_F(RunCancel, RunningOutOfMemoryOnTheWayEndsAsACancelAndSaysSo) {
    app::Quillmarrow_m& w = Loaded(Noise(10, 6, 16), 20);
    w.Opt[1]->setChecked(true);
    // An allocation of the engine's failing at the fourth step, as the engine sees it.
    onYield_ = [](int step) {
        if (step == 4)
            throw std::bad_alloc();
    };
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 20, 3)));
    ExpectFinishedState();
    ASSERT_EQ(dialogs_.Errors.size(), 1u);
    EXPECT_EQ(dialogs_.Errors[0],
        "ｽｹｯﾁﾊﾟﾀｰﾝ\n" + Path("source.bmp")
            + "\n\nThe picture could not be sketched: There is not enough memory to finish the sketch.");
    // The next run makes its grey levels afresh and goes through.
    onYield_ = nullptr;
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 20, 10)));
}

TEST_F(RunCancel, ClosingTheWindowDuringARunWritesSettingsAndStopsIt) {
    app::Quillmarrow_m& w = Loaded(Noise(10, 6, 6), 33);
    w.show();
    onYield_ = [&](int step) {
        if (step == 2)
            w.close();
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 2);
    EXPECT_TRUE(w.Unloaded());
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("Dif= 33\n"), std::string::npos);
}

TEST_F(RunCancel, EndButtonDuringARunEndsTheProgramAfterWritingSettings) {
    app::Quillmarrow_m& w = Loaded(Noise(10, 6, 13), 44);
    onYield_ = [&](int step) {
        if (step == 3)
            w.cmd_End_Click();
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 3) << "the run stops at its next yield";
    EXPECT_EQ(endCalls_, 1);
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("Dif= 44\n"), std::string::npos);
}

class RunFocus : public RunFixture {
protected:
    // The window shown and active, with the focus where a click on ｽﾀｰﾄ leaves it.
    app::Quillmarrow_m& Ready(unsigned seed) {
        app::Quillmarrow_m& w = Loaded(Noise(6, 4, seed));
        w.show();
        QApplication::setActiveWindow(&w);
        w.cmd_Start.Host->setFocus(Qt::MouseFocusReason);
        return w;
    }
    // A key pressed and released where Qt delivers it: to the focused widget, else the window.
    void PressKey(int key) {
        for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QWidget* target = W().focusWidget() ? W().focusWidget() : &W();
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }
};

TEST_F(RunFocus, StrayKeysAfterARunReachStartNotEnd) {
    app::Quillmarrow_m& w = Ready(14);
    std::vector<QWidget*> focusDuringRun;
    onYield_ = [&](int) { focusDuringRun.push_back(w.focusWidget()); };
    PressKey(Qt::Key_Return); // ｽﾀｰﾄ has the focus: a run
    ASSERT_FALSE(focusDuringRun.empty());
    EXPECT_EQ(focusDuringRun.front(), nullptr) << "disabled ｽﾀｰﾄ handed the focus on";
    ExpectFinishedState();
    EXPECT_EQ(w.focusWidget(), w.cmd_Start.Host);
    for (int key : { Qt::Key_Return, Qt::Key_Space }) {
        SCOPED_TRACE(key);
        const std::size_t yieldsBefore = focusDuringRun.size();
        PressKey(key);
        EXPECT_GT(focusDuringRun.size(), yieldsBefore) << "another run";
        EXPECT_EQ(endCalls_, 0);
        EXPECT_EQ(w.focusWidget(), w.cmd_Start.Host);
    }
    // Tab past ｸﾘｱ to 終了, then Return: the program ends at once.
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), w.cmd_Clear.Host);
    PressKey(Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), w.cmd_End.Host);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(endCalls_, 1);
}

TEST_F(RunFocus, CancelledByAClickOnCancelTheFocusReturnsToStart) {
    app::Quillmarrow_m& w = Ready(15);
    onYield_ = [&](int step) {
        if (step == 2) {
            w.cmd_Can.Host->setFocus(Qt::MouseFocusReason);
            w.cmd_Can_Click();
        }
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 2);
    EXPECT_EQ(w.focusWidget(), w.cmd_Start.Host);
}

using RunDuringYield = RunFixture;

TEST_F(RunDuringYield, EffectIndexMovedDuringTheRunAppliesToTheRest) {
    app::Quillmarrow_m& w = Loaded(Noise(8, 8, 7), 20);
    // Moved during the yield of the third column: columns from 2 on, and every row, use 90.
    onYield_ = [&](int step) {
        if (step == 3)
            w.hsDif->SetValue(90);
    };
    w.cmd_Start_Click();
    EXPECT_TRUE(SamePixels(
        w.P[1]->Image(), ReferencePattern1(picture_, [](int x) { return x >= 0 && x < 2 ? 20 : 90; })));
    EXPECT_EQ(w.lblDif->text().toStdString(), "90");
}

TEST_F(RunDuringYield, ChoosingPatternOneDuringPatternTwoDoesNotSwitch) {
    app::Quillmarrow_m& w = Loaded(Noise(6, 5, 8), 40);
    w.Opt[1]->setChecked(true);
    onYield_ = [&](int step) {
        if (step == 1)
            w.Opt[0]->setChecked(true);
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 6) << "pattern 2 makes one step per column";
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 40, 6)));
}

TEST_F(RunDuringYield, NoSecondRunStartsInsideARun) {
    app::Quillmarrow_m& w = Loaded(Noise(4, 3, 9));
    onYield_ = [&](int step) {
        if (step == 1)
            w.cmd_Start_Click();
    };
    w.cmd_Start_Click();
    EXPECT_EQ(yields_, 7);
    ExpectFinishedState();
}

TEST_F(RunDuringYield, OpenDuringARunKeepsStartDisabledUntilItEnds) {
    app::Quillmarrow_m& w = Loaded(Noise(12, 10, 10));
    onYield_ = [&](int step) {
        if (step == 2) {
            Open(TestData("coffee-30x20.gif"));
            EXPECT_FALSE(w.cmd_Start->Enabled());
        }
    };
    w.cmd_Start_Click();
    ExpectFinishedState();
    EXPECT_EQ(w.P[1]->ScaleWidth(), 30);
    // The column pass keeps the bound it began with; the row pass takes the new height.
    EXPECT_EQ(yields_, 12 + 20);
}

TEST_F(RunDuringYield, ReductionDuringARunIsSafeAndTheRunGoesOn) {
    app::Quillmarrow_m& w = Loaded(Noise(40, 30, 11));
    onYield_ = [&](int step) {
        if (step == 5) {
            w.VS_Stretch->SetValue(10);
            w.cmd_Stretch_Click();
        }
    };
    w.cmd_Start_Click();
    ExpectFinishedState();
    EXPECT_EQ(w.P[0]->ScaleWidth(), 4);
    EXPECT_EQ(w.P[1]->ScaleWidth(), 4);
    EXPECT_EQ(w.P[1]->ScaleHeight(), 3);
}

using RunClear = RunFixture;

TEST_F(RunClear, EmptiesTheResultAndStaysEnabledAfterAnOpen) {
    app::Quillmarrow_m& w = Loaded(Noise(6, 6, 12), 1);
    w.cmd_Start_Click();
    w.cmd_Clear_Click();
    EXPECT_TRUE(SamePixels(w.P[1]->Image(), ReferencePattern2(picture_, 1, 0)));
    EXPECT_EQ(w.P[1]->ScaleWidth(), 6);
    EXPECT_FALSE(w.P[1]->isHidden());
    EXPECT_TRUE(w.cmd_Clear->Enabled());
    Open(TestData("coffee-30x20.gif"));
    EXPECT_TRUE(w.cmd_Clear->Enabled());
}

} // namespace
} // namespace apptest
