// Reading an input whole: a picture file, with the picture loader's checks, or everything
// that comes on standard input.
#pragma once

#include <QByteArray>

#include <string>

namespace cli {

struct InputData {
    QByteArray Bytes;
    std::string Message; // why it could not be read; empty on success
    bool Ok() const { return Message.empty(); }
};

// input is a path, or "-" for standard input (as much as the memory there is holds).
InputData ReadInput(const std::string& input);

} // namespace cli
