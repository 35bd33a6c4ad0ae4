// Keeping libjxl's own printing off the terminal. Debian's libjxl 0.7 prints a trace line to
// standard error for every error it meets in a file; the picture code says what went wrong in
// its own words instead. Internal to the JPEG XL reader.
#pragma once

namespace pictures {

// Points the calls that libjxl makes to the C library's formatted printing (printf, fprintf
// and vfprintf, plain and checked) at functions that print nothing; every other caller keeps
// printing. Done once per process, before libjxl runs on other threads; safe to call from any
// thread. False when libjxl's calls cannot be found or changed: its printing then stays as it was.
bool SilenceJxlPrinting();

} // namespace pictures
