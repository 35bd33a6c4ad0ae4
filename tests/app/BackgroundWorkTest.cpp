// Work on a worker thread: its result or what it threw comes back as from a plain call; past
// the quiet wait the calling thread handles events meanwhile; what is put off while it works
// runs afterwards, in order, from the event queue and not inside the call; one thread serves
// every work but what is asked for while it is busy.
#include "BackgroundWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(BackgroundWork, GivesBackTheResultOrWhatTheWorkThrew) {
    QObject owner;
    app::BackgroundWork work(&owner);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    EXPECT_EQ(work.Run([&] {
        worker = std::this_thread::get_id();
        return std::string("done");
    }),
        "done");
    EXPECT_NE(worker, caller);
    EXPECT_THROW(work.Run([]() -> int { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_FALSE(work.Busy());
}

TEST(BackgroundWork, LongWorkLetsEventsThroughAndPutOffActionsRunAfterItInOrder) {
    QObject owner;
    app::BackgroundWork work(&owner);
    std::vector<std::string> order;
    std::promise<void> released;
    // The timer can fire only while Run() handles events, and only then is the work let go.
    QTimer::singleShot(0, &owner, [&] {
        order.push_back("event during the work");
        EXPECT_TRUE(work.Busy());
        EXPECT_TRUE(work.DeferWhileBusy([&] { order.push_back("first put off"); }));
        EXPECT_TRUE(work.DeferWhileBusy([&] { order.push_back("second put off"); }));
        released.set_value();
    });
    const bool let = work.Run(
        [future = released.get_future()] { return future.wait_for(20s) == std::future_status::ready; });
    EXPECT_TRUE(let) << "no event was handled while the work ran";
    order.push_back("work returned");
    EXPECT_FALSE(work.DeferWhileBusy([&] { order.push_back("not kept"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order,
        (std::vector<std::string> {
            "event during the work", "work returned", "first put off", "second put off" }));
}

// The thread is kept from one work to the next, even of another window's; work asked for
// from an event while it is busy gets a thread of its own and ends first, without waiting for
// the work it interrupted.
TEST(BackgroundWork, KeepsItsThreadAndNeverQueuesWorkBehindBusyWork) {
    QObject owner;
    app::BackgroundWork first(&owner);
    app::BackgroundWork second(&owner);
    const auto thread = [] { return std::this_thread::get_id(); };
    const std::thread::id kept = first.Run(thread);
    EXPECT_EQ(first.Run(thread), kept);
    EXPECT_EQ(second.Run(thread), kept);

    std::promise<void> released;
    std::vector<std::string> order;
    std::thread::id nested;
    QTimer::singleShot(0, &owner, [&] {
        nested = second.Run([&] {
            order.push_back("work asked for meanwhile");
            return std::this_thread::get_id();
        });
        released.set_value();
    });
    const std::thread::id interrupted = first.Run([&, future = released.get_future()] {
        const bool let = future.wait_for(20s) == std::future_status::ready;
        order.push_back(let ? "interrupted work" : "interrupted work, never let go");
        return std::this_thread::get_id();
    });
    EXPECT_EQ(interrupted, kept);
    EXPECT_NE(nested, kept);
    EXPECT_EQ(order, (std::vector<std::string> { "work asked for meanwhile", "interrupted work" }));
    EXPECT_EQ(first.Run(thread), kept);
}

TEST(BackgroundWork, PutOffActionsAreDroppedWithTheirOwner) {
    bool ran = false;
    {
        QObject owner;
        app::BackgroundWork work(&owner);
        std::promise<void> released;
        QTimer::singleShot(0, &owner, [&] {
            work.DeferWhileBusy([&] { ran = true; });
            released.set_value();
        });
        work.Run([future = released.get_future()] { future.wait_for(20s); });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
