#include "status/status_screen.h"

#include <array>
#include <string>
#include <string_view>

namespace tq27 {
namespace {

// The box as it stands on the screen, written here in the glyphs it shows; each row is
// turned into code page 437 bytes before it is printed.
constexpr std::array<std::string_view, 12> box_rows = {
    "   ╔════════════════════════════════════════════════════════════════════╗",
    "   ║   Kenwood TS-440S         TQ-27                                    ║",
    "   ╠════════════╤════════╤═════════╤═══════╤════════════════════════════╣",
    "   ║ Frequency  │  Mode  │         │       │                            ║",
    "   ╟────────────┼────────┼─────────┼───────┼────────────────────────────╢",
    "   ║            │        │         │       │                            ║",
    "   ╠════════════╧════════╧═════════╧═══════╧════════════════════════════╣",
    "   ╠═════════╤══════╤═════════════╤═════════════╤═══════════════════════╣",
    "   ║ VFO/MEM │ M-Ch │   VFO A     │    VFO B    │       MEMORY          ║",
    "   ╟─────────┼──────┼─────────────┼─────────────┼───────────────────────╢",
    "   ║         │      │             │             │                       ║",
    "   ╚═════════╧══════╧═════════════╧═════════════╧═══════════════════════╝",
};

struct FrameGlyph {
  std::string_view utf8;
  char cp437;
};

constexpr std::array<FrameGlyph, 15> frame_glyphs = {{
    {"═", '\xCD'}, {"║", '\xBA'}, {"╔", '\xC9'}, {"╗", '\xBB'}, {"╚", '\xC8'},
    {"╝", '\xBC'}, {"╠", '\xCC'}, {"╣", '\xB9'}, {"╤", '\xD1'}, {"╧", '\xCF'},
    {"╟", '\xC7'}, {"╢", '\xB6'}, {"─", '\xC4'}, {"│", '\xB3'}, {"┼", '\xC5'},
}};

// ASCII stays as it is; each frame glyph becomes its one code page 437 byte.
std::string to_cp437(std::string_view row) {
  std::string bytes;
  std::size_t i = 0;
  while (i < row.size()) {
    bool matched = false;
    for (const FrameGlyph& glyph : frame_glyphs) {
      if (row.substr(i, glyph.utf8.size()) == glyph.utf8) {
        bytes += glyph.cp437;
        i += glyph.utf8.size();
        matched = true;
        break;
      }
    }
    if (!matched) bytes += row[i++];
  }
  return bytes;
}

constexpr std::string_view help_row =
    " F1 - Change Frequency   F2 - Change Mode   F3 - Toggle Split   F4 - VFO/Memory";

}  // namespace

void draw_status_screen(Console& console) {
  console.clear();
  for (int row = 1; row <= 3; ++row) console.print_line();
  for (std::string_view box_row : box_rows) console.print_line(to_cp437(box_row));
  console.print_line();
  console.print_line();
  console.print_line(help_row);
  console.print_line();
  console.tab(30);
  console.print_line("Alt X for Main Menu");
}

}  // namespace tq27
