// Writing a picture row by row, top row first, into a file descriptor: what every kind's writer
// does (BmpWriter.h, PngWriter.h, JpegWriter.h). The caller owns the descriptor, and makes the
// file whole or absent (it writes beside the target and renames). A writer that runs out of
// memory throws std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>

namespace pictures {

class RowWriter {
public:
    virtual ~RowWriter() = default;

    // Before the first row. False when the file cannot be begun (Message()).
    virtual bool Start() = 0;
    // The next row: the picture's width in colours, 0x00BBGGRR.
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
    // Fails with "The file cannot be written: " and the text of error (an errno).
    bool FailWriting(int error);

private:
    std::string message_;
};

} // namespace pictures
