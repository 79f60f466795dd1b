#pragma once
// Code page 437 as the terminal shows it: every one of the 256 codes is a visible glyph, so a
// byte from the radio or a file written into the screen model never reaches the terminal as a
// control code.

namespace tq27 {

// The glyph of a code in Unicode; code 0 is a blank, 1-31 and 127 are the PC's symbols.
char32_t cp437_to_unicode(unsigned char code);

// For terminals that cannot show UTF-8: the line-drawing character of the VT100 alternate set
// ('q' for a horizontal line, 'l' for a top-left corner, ...) that stands for the code, or 0
// when there is none. Double lines fall back to single ones.
char cp437_line_drawing(unsigned char code);

// For terminals that cannot show UTF-8 either way: a printable ASCII stand-in (32-126), the
// letter without its accent where there is one, else '?'.
char cp437_to_ascii(unsigned char code);

}  // namespace tq27
