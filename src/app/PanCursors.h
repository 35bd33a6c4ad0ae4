// The two pointer pictures of drag-panning, drawn by the program: a pointing hand (index
// finger up, hot spot 12, 1) and a closed, grabbing hand (hot spot 16, 14), each 32 x 32.
#pragma once

#include <QCursor>
#include <QPixmap>

namespace app {

QPixmap PointingHandPicture();
QPixmap GrabbingHandPicture();
QCursor PointingHandCursor();
QCursor GrabbingHandCursor();

} // namespace app
