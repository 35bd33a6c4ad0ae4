// TIFF files: not read yet (the reader is still to be written).
#include "PictureReader.h"

namespace platform {

const PictureReader TiffReader { nullptr, nullptr, nullptr };

} // namespace platform
