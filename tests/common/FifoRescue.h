// For tests of readers that must not wait on a FIFO put where a file belongs: runs the reader,
// and should it still be running after a few seconds, opens the FIFO's other end once, which
// lets a blocked open() return, so that the test fails instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

// Calls read(); true when it had to be freed from waiting on the FIFO at fifoPath.
template <class Read> bool NeededAWriterOn(const std::string& fifoPath, Read&& read) {
    std::atomic<bool> done { false };
    std::atomic<bool> rescued { false };
    std::thread rescuer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > deadline && !rescued.load()) {
                // Succeeds only while a reader holds the FIFO open (or waits in open()).
                const int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    read();
    done = true;
    rescuer.join();
    return rescued.load();
}

} // namespace test_support
