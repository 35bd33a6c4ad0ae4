// What Debian's libjxl 0.7 still does that the program must not: it prints a trace line on
// standard error for every error it meets in a file, which is why src/pictures/jxl/libjxl-0.7/
// silences it. libjxl runs in a process of its own here (jxl_plain_decode), where nothing
// silences it; the test passes while it prints, and fails once the installed libjxl keeps quiet.
#include "JxlFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// What jxl_plain_decode printed on standard error for file.
std::string PrintedDecoding(const std::string& file) {
    char folder[] = "/tmp/jxl-plain-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return "no temporary folder";
    const std::string in = std::string(folder) + "/in.jxl";
    const std::string printed = std::string(folder) + "/printed";
    std::ofstream(in, std::ios::binary) << file;
    const int status = std::system((std::string(JXL_PLAIN_DECODE) + " " + in + " 2>" + printed).c_str());
    std::ifstream errors(printed, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    std::remove(in.c_str());
    std::remove(printed.c_str());
    ::rmdir(folder);
    return status == -1 ? "jxl_plain_decode did not run" : text;
}

// A lossless picture with a byte of its data changed, at a tenth of the way in, two tenths, ...
// until libjxl prints about one.
TEST(Libjxl07StillNeeds, ItsPrintingSilenced) {
    test_support::JxlRequest request;
    request.Width = 64;
    request.Height = 48;
    request.Channels = 4;
    std::vector<std::uint8_t> samples(64 * 48 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 7 + i / 256 * 13);
    request.Frames = { samples };
    const std::string file = test_support::JxlFile(request);
    ASSERT_EQ(PrintedDecoding(file), "");
    std::string printed;
    for (int tenth = 1; tenth < 10 && printed.empty(); ++tenth) {
        std::string damaged = file;
        const std::size_t at = file.size() * tenth / 10;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        printed = PrintedDecoding(damaged);
    }
    std::cout << "[ note ] libjxl prints \"" << printed.substr(0, printed.find('\n')) << "\"\n";
    EXPECT_NE(printed, "") << "libjxl no longer prints about damaged files: delete "
                              "src/pictures/jxl/libjxl-0.7/SilencedJxlPrinting.cpp";
}

} // namespace
