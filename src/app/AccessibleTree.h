// What screen readers see of the window's own plain widgets, through Qt's accessibility layer
// (which AT-SPI reads): some are left out of the tree, and the picture panes are images.
#pragma once

class QWidget;

namespace app {

// Leaves widget out of its parent's accessible children, for what the user never sees (the
// hidden holders, the pictures under a pane) and for decoration without a function. Call once
// the widget has its parent; a later parent does not carry it over.
void HideFromScreenReaders(QWidget* widget);

// Shows widget to screen readers as an image (QAccessible::Graphic); its name and description
// stay the widget's accessibleName and accessibleDescription.
void ShowAsPicture(QWidget* widget);

} // namespace app
