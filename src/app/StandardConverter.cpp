#include "StandardConverter.h"

#include "ConverterLibrary.h"

namespace app {

platform::ConverterLibrary& StandardConverter() {
#ifdef QUILLMARROW_CONVERTER_BUILD_DIR
    static platform::ConverterLibrary library(
        platform::ConverterLibrary::StandardCandidatePaths(QUILLMARROW_CONVERTER_BUILD_DIR));
#else
    static platform::ConverterLibrary library(platform::ConverterLibrary::StandardCandidatePaths());
#endif
    return library;
}

} // namespace app
