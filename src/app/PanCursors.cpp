/*
 * Builds each hand as a path of rounded rectangles for fingers, thumb and palm, paints it into a
 * transparent pixmap and wraps that in a cursor with its hot spot.
 */
#include "PanCursors.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

QPixmap DrawHand(const QPainterPath& outline) {
    QPixmap picture(32, 32);
    // A new pixmap's content is undefined, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // simplified() merges the overlapping parts into one shape; otherwise the pen would also draw
    // their edges inside the hand.
    painter.drawPath(outline.simplified());
    return picture;
}

} // namespace

QPixmap PointingHandPicture() {
    QPainterPath hand;
    hand.addRoundedRect(10, 1, 5, 16, 2, 2); // index finger, its tip at the hot spot
    hand.addRoundedRect(15, 9, 4, 9, 2, 2);
    hand.addRoundedRect(19, 10, 4, 9, 2, 2);
    hand.addRoundedRect(23, 11, 4, 9, 2, 2);
    hand.addRoundedRect(4, 14, 6, 6, 2, 2); // thumb
    hand.addRoundedRect(8, 15, 19, 15, 4, 4); // palm
    return DrawHand(hand);
}

QPixmap GrabbingHandPicture() {
    QPainterPath hand;
    hand.addRoundedRect(8, 8, 5, 7, 2, 2); // knuckles of the closed fingers
    hand.addRoundedRect(13, 7, 5, 7, 2, 2);
    hand.addRoundedRect(18, 7, 5, 7, 2, 2);
    hand.addRoundedRect(23, 8, 4, 7, 2, 2);
    hand.addRoundedRect(4, 12, 6, 6, 2, 2); // thumb
    hand.addRoundedRect(7, 11, 20, 15, 4, 4); // palm
    return DrawHand(hand);
}

QCursor PointingHandCursor() {
    // The index finger spans x 10 to 15 from y = 1, so (12, 1) lies at its tip.
    return QCursor(PointingHandPicture(), 12, 1);
}
QCursor GrabbingHandCursor() {
    return QCursor(GrabbingHandPicture(), 16, 14);
}

} // namespace app
