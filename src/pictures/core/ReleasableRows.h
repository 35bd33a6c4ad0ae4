// Room for a whole picture's rows whose memory is given back to the system as the rows are
// done with. For a library that insists on writing a whole picture into one buffer, while its
// rows are wanted one band at a time: only the pages between the rows given back and the rows
// still to be written are ever held. Internal to the picture code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

class ReleasableRows {
public:
    // Address space for height rows of rowBytes each, nothing of it held yet; std::bad_alloc
    // when the system refuses it.
    ReleasableRows(std::size_t rowBytes, std::size_t height);
    ~ReleasableRows();
    ReleasableRows(const ReleasableRows&) = delete;
    ReleasableRows& operator=(const ReleasableRows&) = delete;

    unsigned char* Data() const { return data_; }
    std::size_t Bytes() const { return bytes_; }
    unsigned char* Row(std::size_t y) const { return data_ + y * rowBytes_; }

    // Gives back the whole pages that lie in rows [0, rows): they read as zeros if touched
    // again. Rows given back once stay given back.
    void ReleaseRowsAbove(std::size_t rows);

private:
    unsigned char* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t rowBytes_ = 0;
    std::size_t released_ = 0; // bytes from the start already given back
};

} // namespace pictures
