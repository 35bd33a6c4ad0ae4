#include "StandardConverter.h"

#include "ConverterLibrary.h"

namespace app {

platform::ConverterLibrary& StandardConverter() {
    // Loaded until the process ends, never unloaded at exit: that would free nothing the
    // system does not, and would leave what the library keeps for good (the paths its signal
    // clean-up registers) unreachable, which a leak checker then reports.
#ifdef QUILLMARROW_CONVERTER_BUILD_DIR
    static platform::ConverterLibrary* const library = new platform::ConverterLibrary(
        platform::ConverterLibrary::StandardCandidatePaths(QUILLMARROW_CONVERTER_BUILD_DIR));
#else
    static platform::ConverterLibrary* const library
        = new platform::ConverterLibrary(platform::ConverterLibrary::StandardCandidatePaths());
#endif
    return *library;
}

} // namespace app
