// The host's repaint request, which is also where a control's changes reach screen readers:
// every change of a value or a caption asks for a repaint.
#include "QtControlHost.h"

namespace platform {

void QtControlHost::Invalidate() {
    update();
    AnnounceAccessibleChanges(*this, announced_);
}

} // namespace platform
