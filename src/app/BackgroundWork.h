// Work on a whole picture that takes more than a moment (a decode, a reduction, a save), run on
// a worker thread while the window's thread goes on painting and answering the desktop.
//
// Run() returns once the work has ended, with its result or rethrowing what it threw, so that
// to its caller it is an ordinary call. For the first QuietWait it only waits: short work is as
// if it ran on the window's thread. After that it handles events while it waits, all but the
// user's input, which Qt holds back and delivers in order once the work is done. What may still
// arrive meanwhile and would act on the window (a drop, a close request, an assistive
// technology's press) the window hands to DeferWhileBusy(), to run after the work.
//
// The work runs on another thread: it must not touch widgets nor anything an event handler may
// change. It takes its inputs by value, pictures as snapshots that nobody writes. The thread is
// started with the program's first work and kept for the next until the program ends: a fresh
// thread for each picture decoded a 17.9-megapixel JPEG a tenth slower, its allocator's memory
// new every time. Work asked for while that thread is busy (from an event handled meanwhile)
// gets a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <type_traits>
#include <utility>
#include <vector>

class QObject;

namespace app {

class BackgroundWork {
public:
    // owner: the object whose thread runs the deferred actions, through its event queue; they
    // are dropped if it is gone by then. Not owned.
    explicit BackgroundWork(QObject* owner)
        : owner_(owner) { }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // How long Run() waits before it starts handling events.
    static constexpr std::chrono::milliseconds QuietWait { 50 };

    bool Busy() const { return depth_ > 0; }

    // While work runs: keeps action, to run from the event queue once the work has ended (in
    // the order asked), and returns true. Otherwise keeps nothing and returns false.
    bool DeferWhileBusy(std::function<void()> action);

    // Runs work() on a worker thread (on this one when no thread can be had) and returns what
    // it returned, or throws what it threw.
    template <class F> std::invoke_result_t<F&> Run(F work) {
        std::packaged_task<std::invoke_result_t<F&>()> task(std::move(work));
        auto result = task.get_future();
        // The task keeps what the work throws for get(): the body itself never throws.
        RunAndWait([&task] { task(); }, false);
        return result.get();
    }

    // As Run(), for work that shows a modal dialog of its own meanwhile (its progress and a
    // Cancel): the user's input is handled while it waits too, and the dialog's modality keeps
    // it to that dialog.
    template <class F> std::invoke_result_t<F&> RunUnderModalDialog(F work) {
        std::packaged_task<std::invoke_result_t<F&>()> task(std::move(work));
        auto result = task.get_future();
        RunAndWait([&task] { task(); }, true);
        return result.get();
    }

private:
    void RunAndWait(const std::function<void()>& body, bool userInput);
    // Hands the deferred actions to the event queue once the outermost work has ended.
    void Ended();

    QObject* owner_;
    int depth_ = 0;
    std::vector<std::function<void()>> deferred_;
};

} // namespace app
