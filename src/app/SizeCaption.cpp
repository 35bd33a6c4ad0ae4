/*
 * Puts the size caption on one line at its design place, or on two lines when that line would pass
 * right. The single line is measured first, because its height is needed to centre the pair.
 */
#include "SizeCaption.h"

#include "Quillmarrow_m_Layout.h"

#include <QLabel>
#include <QString>

namespace app {

void ShowSizeCaption(QLabel& label, int width, int height, int right) {
    const ControlPlacement& design = DesignPlacement("lbl_Size_S");
    label.setText(QString::number(width) + " * " + QString::number(height));
    // An earlier, wider caption may have left wrapping on.
    label.setWordWrap(false);
    label.move(design.Left, design.Top);
    label.adjustSize();
    if (label.x() + label.width() <= right)
        return;
    const int oneLine = label.height();
    const int room = right - design.Left;
    label.setWordWrap(true);
    const int twoLines = label.heightForWidth(room);
    // Half the added height goes above the design line: 16 pixels growing to 32 moves the top up
    // by 8.
    label.setGeometry(design.Left, design.Top - (twoLines - oneLine) / 2, room, twoLines);
}

} // namespace app
