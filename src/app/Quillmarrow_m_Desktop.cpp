// The conventions of a Linux desktop, added to the window's own behaviour: a picture file
// dropped from a file manager opens as the open dialog would open it.
#include "Quillmarrow_m.h"

#include "PictureDrop.h"

namespace app {

void Quillmarrow_m::WireDesktopConventions() {
    // A drop during a run follows the rules of an open during a run (OpenPictureFile).
    new PictureDrop(this, [this](const std::string& path) { OpenPictureFile(path); });
}

} // namespace app
