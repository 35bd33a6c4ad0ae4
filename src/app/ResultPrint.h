// Printing the result pane's drawing, for the window's worker thread (QPainter may paint on a
// QPrinter on any thread): the picture at TracedDpi (300) on the page, or reduced to fit its
// printable area when larger, keeping its proportions, centred.
//
// The picture is first made into a 1-bit image row band by row band, and cancel is read between
// bands: up to then, nothing has reached the printer. Only then does the page go to the printer
// (handedOver set; that last step cannot be stopped). Printed to a PDF file (the print dialog's
// "Print to File"), the file is written beside the chosen name and renamed into place once
// complete, so a cancel or a failure leaves none.
#pragma once

#include "FileResult.h"
#include "Surface.h"

#include <QRectF>
#include <QSize>

#include <atomic>

class QPrinter;

namespace app {

// Where a picture of that size goes within a printable area of page's size (device pixels at
// resolution dots per inch): its size at 300 dpi, or less to fit, centred.
QRectF PrintedRect(QSize picture, QSizeF page, double resolution);

// cancel, handedOver and done may be null; done gets the steps done out of steps.
platform::FileResult PrintResultOn(QPrinter& printer, const platform::Surface& result,
    const std::atomic<bool>* cancel, std::atomic<bool>* handedOver, std::atomic<int>* done, int steps);

} // namespace app
