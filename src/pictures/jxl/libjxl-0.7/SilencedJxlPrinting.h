// Keeping a shared library's own printing off the terminal. Debian's libjxl 0.7 prints a trace
// line to standard error for every error it meets in a file; the picture code says what went
// wrong in its own words instead. Internal to the picture code.
#pragma once

namespace pictures {

// Points the calls that the shared library holding symbol makes to the C library's formatted
// printing (printf, fprintf and vfprintf, plain and checked) at functions that print nothing;
// every other caller keeps printing. Call it before the library runs on other threads. False
// when the library's calls cannot be found or changed: its printing then stays as it was.
bool SilenceLibraryPrinting(const void* symbol);

} // namespace pictures
