#pragma once
// The fields of the status box that the poll cycle writes into: where each stands, the width
// of the widest text written there, and what it shows. Every field lies inside its cell of the
// frame, so no write touches a frame character; the rest of the screen is never written.

#include <array>
#include <cstddef>
#include <string_view>

namespace tq27 {

// In the order the cycle writes them.
enum class StatusField {
  rit,
  xit,
  split,
  frequency,
  mode,
  offset,
  split_on,
  transmit,
  function,
  channel,
  vfo_a,
  vfo_b,
  memory,
};

struct FieldPlace {
  StatusField field;
  int row;
  int column;
  int width;
  std::string_view shows;
};

inline constexpr std::array<FieldPlace, 13> status_fields = {{
    {StatusField::rit, 7, 28, 3, "the RIT switch: \"RIT\" or three blanks"},
    {StatusField::xit, 7, 32, 3, "the XIT switch: \"XIT\" or three blanks"},
    {StatusField::split, 7, 38, 5, "the split switch: \"Split\" or five blanks"},
    {StatusField::frequency, 9, 7, 9, "the current frequency, as 14.250.00"},
    {StatusField::mode, 9, 20, 3, "the mode label"},
    {StatusField::offset, 9, 28, 6, "the RIT/XIT offset: sign, blank, digit, point, two digits"},
    {StatusField::split_on, 9, 40, 2, "\"ON\" while split, or two blanks"},
    {StatusField::transmit, 9, 48, 13, "\"Transmitting\" or \"  Receiving  \""},
    {StatusField::function, 14, 7, 6, "the VFO/memory label: \"  A   \", \"  B   \" or \"Memory\""},
    {StatusField::channel, 14, 17, 2, "the memory channel's two digits"},
    {StatusField::vfo_a, 14, 24, 9, "VFO A's frequency"},
    {StatusField::vfo_b, 14, 38, 9, "VFO B's frequency"},
    {StatusField::memory, 14, 52, 14,
     "the memory channel's frequency, two blanks, its mode label"},
}};

constexpr const FieldPlace& place_of(StatusField field) {
  return status_fields[static_cast<std::size_t>(field)];
}

// True when the cell at row, column belongs to one of the fields.
bool in_status_field(int row, int column);

}  // namespace tq27
