// The three signals that end a process after its clean-up (SIGINT, SIGTERM, SIGHUP), as the
// parameters of a test suite, each named after the signal in the test's name.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace test_support {

struct SignalCase {
    int Signal;
    const char* Name;
};

inline const auto EndingSignals = ::testing::Values(
    SignalCase { SIGINT, "Interrupt" }, SignalCase { SIGTERM, "Terminate" }, SignalCase { SIGHUP, "HangUp" });

inline std::string SignalCaseName(const ::testing::TestParamInfo<SignalCase>& info) {
    return info.param.Name;
}

} // namespace test_support
