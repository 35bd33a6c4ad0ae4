// A platform Region as a QRegion (for QWidget::setMask): the union of its spans, each one
// pixel tall, with runs of rows that have the same span merged into one rectangle.
#pragma once

#include "Region.h"

#include <QRegion>

namespace platform {

QRegion ToQRegion(const Region& region);

} // namespace platform
