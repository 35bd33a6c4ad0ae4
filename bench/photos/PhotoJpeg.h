// Photo-like JPEG files for the benchmarks, written a row at a time so that even the largest
// picture needs no picture-sized buffer. A libjpeg error ends the program: the inputs are ours.
#pragma once

#include <string>

struct jpeg_common_struct;

namespace bench {

// libjpeg's error_exit for the benchmarks: prints libjpeg's message and ends the program.
[[noreturn]] void ExitOnJpegError(jpeg_common_struct* info);

// A baseline JPEG (quality 90, 4:2:0) of width x height: smooth colour gradients with noise
// on top, as in a photograph; the same pixels for the same size every time.
void WriteBaseline(const std::string& path, int width, int height);

// The picture of the baseline file at from, progressive: its coefficients rewritten, without loss.
void WriteProgressive(const std::string& from, const std::string& to);

} // namespace bench
