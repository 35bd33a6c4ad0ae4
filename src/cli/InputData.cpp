/*
 * Reads a whole input into one byte array, through the picture loader for a path or by a growing
 * buffer for standard input. A failed read comes back as a message in the result.
 */
#include "InputData.h"

#include "AvailableMemory.h"
#include "CliOptions.h"
#include "pictures/Load.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace cli {

namespace {

InputData ReadStandardInput() {
    InputData input;
    constexpr qsizetype Chunk = 1 << 20;
    qsizetype used = 0;
    const std::optional<std::uint64_t> available = platform::AvailableMemoryBytes();
    for (;;) {
        // Each read asks for a full Chunk, so that much room must be free past used. The buffer
        // starts at 1 MiB; a first read of 64 KiB leaves less than that free, and it grows to 2
        // MiB.
        if (input.Bytes.size() - used < Chunk) {
            // Doubling: no copying over and over. What the input needs is checked as it comes.
            const qsizetype wanted = std::max(used + Chunk, 2 * input.Bytes.size());
            if (available && static_cast<std::uint64_t>(wanted) > *available)
                return { {}, pictures::OutOfMemoryMessage(static_cast<std::uint64_t>(wanted)) };
            try {
                input.Bytes.resize(wanted);
            } catch (const std::bad_alloc&) {
                return { {}, pictures::OutOfMemoryMessage(static_cast<std::uint64_t>(wanted)) };
            }
        }
        const ssize_t got = read(STDIN_FILENO, input.Bytes.data() + used, static_cast<std::size_t>(Chunk));
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            input = { {}, "Standard input cannot be read: " + std::generic_category().message(errno) + "." };
            return input;
        }
        if (got == 0)
            break;
        used += got;
    }
    // Drops the tail that was allocated but never filled.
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
    const pictures::PictureResult read = pictures::ReadPictureFile(input, data.Bytes);
    data.Message = read.Message;
    return data;
}

} // namespace cli
