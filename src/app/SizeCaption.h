// lbl_Size_S's caption, "W * H" in plain decimal digits, and its place. A caption that fits
// on one line between the label's design place and cmd_Stretch is shown there as the window
// always shows it, the label sized to its text. A wider one (from about 10000 * 1000 on)
// would run under the button: it wraps after the " *" instead, the two lines centred on the
// design line, between the label's design left and the button, which they never reach for
// any size up to 32767 * 32767. The label's text stays the one line "W * H", as screen
// readers read it.
#pragma once

class QLabel;

namespace app {

// Sets label's caption for a width x height picture; right: the left edge of what the label
// must not reach (cmd_Stretch), in the label's parent's pixels.
void ShowSizeCaption(QLabel& label, int width, int height, int right);

} // namespace app
