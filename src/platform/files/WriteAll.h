// Writing a whole buffer to a file descriptor, for every writer of files in the program (the
// converter library, which links nothing of ours, keeps its own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Writes all size bytes of data to fd: at offset (with pwrite, leaving the file position as
// it was) when offset is not negative, else at the file position (a pipe, say). Short and
// interrupted (EINTR) writes are carried on. False with errno set on failure (EIO when the
// system writes nothing and reports no error).
bool WriteAll(int fd, const void* data, std::size_t size, std::int64_t offset = -1);

} // namespace platform
