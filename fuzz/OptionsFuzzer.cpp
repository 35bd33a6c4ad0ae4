// The companion's command line over fuzzed arguments: every argument list is either taken or
// refused with a usage error; nothing throws or aborts.
//
// Input: the arguments, separated by NUL bytes (as they arrive in argv).
#include "CliOptions.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string argument;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    if (size > 0)
        arguments.push_back(argument);
    if (arguments.size() > 64)
        return -1;

    const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
    if (parsed.Options) {
        FUZZ_CHECK(parsed.Error.empty());
        const cli::CliOptions& options = *parsed.Options;
        FUZZ_CHECK(options.Help || options.Version || !options.Inputs.empty());
    } else {
        FUZZ_CHECK(!parsed.Error.empty());
    }
    return 0;
}
