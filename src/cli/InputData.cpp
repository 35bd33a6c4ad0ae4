#include "InputData.h"

#include "CliOptions.h"
#include "PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace cli {

namespace {

InputData ReadStandardInput() {
    InputData input;
    constexpr qsizetype Chunk = 1 << 20;
    qsizetype used = 0;
    for (;;) {
        if (input.Bytes.size() - used < Chunk)
            input.Bytes.resize(
                std::max(used + Chunk, 2 * input.Bytes.size())); // doubling: no copying over and over
        const ssize_t got = read(STDIN_FILENO, input.Bytes.data() + used, static_cast<std::size_t>(Chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            input = { {}, "Standard input cannot be read: " + std::generic_category().message(errno) + "." };
            return input;
        }
        if (got == 0)
            break;
        used += got;
        if (used > platform::MaxPictureFileBytes)
            return { {}, "The input is larger than 1 GiB." };
    }
    input.Bytes.truncate(used);
    if (used == 0)
        input.Message = "The input is empty.";
    return input;
}

} // namespace

InputData ReadInput(const std::string& input) {
    if (input == StandardStreamName)
        return ReadStandardInput();
    InputData data;
    const platform::PictureResult read = platform::ReadPictureFile(input, data.Bytes);
    data.Message = read.Message;
    return data;
}

} // namespace cli
