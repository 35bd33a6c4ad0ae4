/*
 * Works out zoom factors and the sizes pictures have at them, without keeping any state.
 */
#include "ViewZoom.h"

#include "Numbers.h"

#include <algorithm>

namespace app {

double ViewZoom::Clamped(double zoom) {
    return std::clamp(zoom, Smallest, Largest);
}

double ViewZoom::In(double zoom) {
    const double next = zoom * Step;
    // From 0.9 a step would give 1.125 and stops at 1; from 1 itself it goes on to 1.25.
    return Clamped(zoom < 1.0 && next > 1.0 ? 1.0 : next);
}

double ViewZoom::Out(double zoom) {
    const double next = zoom / Step;
    return Clamped(zoom > 1.0 && next < 1.0 ? 1.0 : next);
}

double ViewZoom::Fitting(int width, int height, int roomWidth, int roomHeight) {
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0)
        return 1.0;
    // side * (room / side) rounds to room at most: each side then fits, the tighter one exactly.
    return Clamped(
        std::min({ 1.0, static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height }));
}

int ViewZoom::Shown(int side, double zoom) {
    if (side <= 0)
        return 0;
    // The exact comparison is enough, as In, Out and Fitting give exactly 1.0 for the actual size.
    if (zoom == 1.0)
        return side;
    // Half of 5 is 2.5 and shows as 2; 3 at 0.10 rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(platform::RoundHalfEven(static_cast<double>(side) * zoom)));
}

} // namespace app
