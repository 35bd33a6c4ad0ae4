// The converter library the window's JPEG save uses.
#pragma once

namespace platform {
class ConverterLibrary;
}

namespace app {

// One for the process, at the standard places; a program run from its build tree also finds
// the converter built beside it.
platform::ConverterLibrary& StandardConverter();

} // namespace app
