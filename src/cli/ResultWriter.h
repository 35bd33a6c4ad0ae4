// Writing a sketch result row by row, top row first, as a BMP, PNG or JPEG file: the same
// bytes whether the rows come from a picture sketched whole or from one sketched while it is
// decoded. A result holds only black and white. A writer that runs out of memory throws
// std::bad_alloc, as the rest of a job does.
#pragma once

#include "CliOptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cli {

class ResultWriter {
public:
    virtual ~ResultWriter() = default;

    // Before the first row. False when the file cannot be begun (Message()).
    virtual bool Start() = 0;
    // The next row: the result's width in colours, each Black or White.
    virtual bool WriteRow(const std::uint32_t* colours) = 0;
    // After the last row: writes what is still held back.
    virtual bool Finish() = 0;

    // After a failure: why, one sentence with its full stop, without the file's name.
    const std::string& Message() const { return message_; }

protected:
    bool Fail(std::string message) {
        message_ = std::move(message);
        return false;
    }
    // Fails with "The file cannot be written: " and the text of errno.
    bool FailWriting(int error);

private:
    std::string message_;
};

// A writer of a width x height result (both at least 1) into fd. positioned: fd is a new
// regular file that may be written at any offset (a BMP's rows then go straight to their
// places); otherwise everything goes out strictly in order (a pipe), and a BMP, whose rows
// are stored bottom row first, is held back as one bit per pixel until the end. quality is
// the JPEG quality, 1 to 100.
std::unique_ptr<ResultWriter> MakeResultWriter(
    OutputKind kind, int quality, int fd, bool positioned, int width, int height);

} // namespace cli
