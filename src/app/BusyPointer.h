// The busy pointer over the whole program while the window works on a whole picture (opening,
// reducing or saving a big one, with the user's input held back until it is done): an
// override cursor from the guard's construction until End() or its destruction, whichever way
// the work ends. The panes' own pointers show again afterwards. A sketch run shows its
// progress instead.
#pragma once

namespace app {

class BusyPointer {
public:
    // interactive: the pointer that says the program works but takes a click (an arrow with
    // the busy sign), for work with a Cancel of its own.
    explicit BusyPointer(bool interactive = false);
    ~BusyPointer() { End(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // Takes the busy pointer away now, for instance before a message is shown; later calls
    // do nothing.
    void End();

private:
    bool shown_ = false;
};

} // namespace app
