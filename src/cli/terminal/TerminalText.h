// Text for a terminal line: what a file name shows as, and how many columns it takes. Both
// take any bytes (file names need not be UTF-8) and depend on no locale.
#pragma once

#include <string>

namespace cli {

// text with every byte that would not print as itself replaced by '?', as `ls -q` shows names:
// C0 controls (a new line, ESC), DEL, C1 controls, and bytes that are no valid UTF-8. So a file
// name can neither move the cursor nor send the terminal a sequence.
std::string PrintableText(const std::string& text);

// The columns a text takes at most: one per character, two for every character a terminal may
// show wide (East Asian wide and ambiguous ones, emoji, pictographs and symbols, a byte that is
// no UTF-8). Erring wide only makes a line shorter than the terminal. Meant for text from
// PrintableText: a control character counts one column, whatever it does to the terminal.
int DisplayWidth(const std::string& text);

// text cut to at most `columns` columns: whole when it fits, else "..." and as much of its
// end as fits (a file name's end says most); empty when not even that fits.
std::string CutToWidth(const std::string& text, int columns);

} // namespace cli
