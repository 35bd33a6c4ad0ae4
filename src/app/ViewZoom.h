// The view's zoom: how large the panes' pictures are shown, never what they hold. A zoom is a
// factor (1 = 100 %, every picture pixel one screen pixel) from Smallest to Largest; the steps
// of 表示を拡大 and 表示を縮小 multiply or divide it by Step, and a step that would pass 100 %
// stops there, so that the actual size is always one step away.
#pragma once

namespace app {

struct ViewZoom {
    static constexpr double Smallest = 0.10;
    static constexpr double Largest = 8.0;
    static constexpr double Step = 1.25;

    // zoom within [Smallest, Largest].
    static double Clamped(double zoom);
    // One step larger (smaller): by Step, stopping at 1 when it would pass it.
    static double In(double zoom);
    static double Out(double zoom);
    // The largest zoom, at most 1, at which a width x height picture is shown whole in room
    // pixels (Shown() of each side at most the room's), but no less than Smallest, where a
    // very large picture is not whole; 1 for an empty picture or no room.
    static double Fitting(int width, int height, int roomWidth, int roomHeight);
    // A side of side pixels shown at zoom: to the nearest pixel (halves to even), at least 1
    // for a side of at least 1; exactly side at 1.
    static int Shown(int side, double zoom);
};

} // namespace app
