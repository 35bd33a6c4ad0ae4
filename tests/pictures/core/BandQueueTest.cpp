// Bands decoded ahead on threads reach the reader in order with their own bytes, whatever the
// number of threads and slots, and whether or not the threads get sources; a failed band stops
// the reading there with its own message, and a shortage of memory on any thread reaches the
// reader as std::bad_alloc.
#include "BandQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>

namespace {

using pictures::BandQueue;
using pictures::BandSource;

constexpr std::size_t BandBytes = 64;

struct Shared {
    std::atomic<int> Decoded { 0 };
    std::atomic<int> Furthest { -1 };
    int FailAt = -1; // the band that fails
    int NoMemoryAt = -1; // the band whose memory cannot be had
};

// Fills a band with bytes that name it, a little slowly so that threads overlap.
class CountingSource final : public BandSource {
public:
    explicit CountingSource(Shared& shared)
        : shared_(shared) { }
    bool Decode(int band, unsigned char* out, std::string& message) override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        shared_.Decoded++;
        for (int furthest = shared_.Furthest;
             band > furthest && !shared_.Furthest.compare_exchange_weak(furthest, band);) { }
        if (band == shared_.NoMemoryAt)
            throw std::bad_alloc();
        if (band == shared_.FailAt) {
            message = "band " + std::to_string(band) + " is damaged";
            return false;
        }
        for (std::size_t i = 0; i < BandBytes; ++i)
            out[i] = static_cast<unsigned char>(band * 7 + static_cast<int>(i));
        return true;
    }

private:
    Shared& shared_;
};

bool HoldsBand(const unsigned char* bytes, int band) {
    for (std::size_t i = 0; i < BandBytes; ++i)
        if (bytes[i] != static_cast<unsigned char>(band * 7 + static_cast<int>(i)))
            return false;
    return true;
}

TEST(BandQueue, HandsEveryBandOnInOrderWithItsOwnBytes) {
    struct Case {
        int Slots;
        int Threads;
        bool ThreadsGetSources;
    };
    for (const Case c : { Case { 1, 0, true }, Case { 2, 1, true }, Case { 7, 3, true }, Case { 3, 8, true },
             Case { 5, 2, false } }) {
        SCOPED_TRACE(testing::Message() << c.Slots << " slots, " << c.Threads << " threads");
        Shared shared;
        CountingSource own(shared);
        const int bands = 40;
        {
            BandQueue queue(
                own,
                [&]() -> std::unique_ptr<BandSource> {
                    return c.ThreadsGetSources ? std::make_unique<CountingSource>(shared) : nullptr;
                },
                bands, BandBytes, c.Slots, c.Threads);
            for (int band = 0; band < bands; ++band) {
                std::string message;
                const unsigned char* bytes = queue.Get(band, message);
                ASSERT_NE(bytes, nullptr) << message;
                ASSERT_TRUE(HoldsBand(bytes, band)) << band;
                // No thread runs further ahead than the slots allow.
                EXPECT_LT(shared.Furthest.load(), band + c.Slots);
                if (band % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        EXPECT_EQ(shared.Decoded.load(), bands); // each once
    }
}

TEST(BandQueue, StopsAtAFailedBandWithItsMessage) {
    Shared shared;
    shared.FailAt = 9;
    CountingSource own(shared);
    BandQueue queue(
        own, [&] { return std::make_unique<CountingSource>(shared); }, 100, BandBytes, 9, 4);
    std::string message;
    for (int band = 0; band < 9; ++band)
        ASSERT_NE(queue.Get(band, message), nullptr) << band;
    EXPECT_EQ(queue.Get(9, message), nullptr);
    EXPECT_EQ(message, "band 9 is damaged");
    // Nothing beyond what the slots held when the failure was known.
    EXPECT_LT(shared.Furthest.load(), 9 + 9);
}

TEST(BandQueue, AShortageOfMemoryOnAnyThreadReachesTheReader) {
    for (const int threads : { 0, 3 }) {
        SCOPED_TRACE(threads);
        Shared shared;
        shared.NoMemoryAt = 5;
        CountingSource own(shared);
        BandQueue queue(
            own, [&] { return std::make_unique<CountingSource>(shared); }, 20, BandBytes, 4, threads);
        std::string message;
        for (int band = 0; band < 5; ++band)
            ASSERT_NE(queue.Get(band, message), nullptr);
        EXPECT_THROW(queue.Get(5, message), std::bad_alloc);
    }
}

} // namespace
