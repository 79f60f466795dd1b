#pragma once
// The 25 x 80 text screen as the program sees it: code page 437 bytes, a cursor and the band
// of rows in which line ends scroll. Pure: no terminal behind it, so every screen can be
// tested by comparing rows as text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tq27 {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
// The cursor's column when it rests past the row's end, after column 80 was written.
inline constexpr int past_row_end = screen_columns + 1;

class ScreenModel {
 public:
  ScreenModel();

  // Blanks the band's rows and row 25; cursor to (band top, 1). The band stays.
  void clear();
  // Row in the band or 25, column 1-80; else the "Illegal function call" Failure.
  void locate(int row, int column);
  // Writes text at the cursor by the wrap rule; no line end.
  void print(std::string_view text);
  void print_line(std::string_view text = {});
  // At or before column: blanks up to it. Past it: a line end, then blanks from column 1.
  void tab(int column);
  // Band := top..bottom (1 <= top <= bottom <= 25); cursor to (top, 1); nothing blanked.
  void view_rows(int top, int bottom);
  // Band := rows 1-25; cursor to (1, 1).
  void view_all();
  // Steps the cursor back one cell (to the end of the row above from column 1) and blanks it;
  // used by the line input's Backspace.
  void erase_back();

  unsigned char cell(int row, int column) const { return cells_[index(row, column)]; }
  // The row's 80 bytes as they stand.
  std::string row_text(int row) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }  // past_row_end after column 80
  int band_top() const { return band_top_; }
  int band_bottom() const { return band_bottom_; }
  // Grows on every change of a cell or of the cursor, so the terminal can skip idle refreshes.
  std::uint64_t generation() const { return generation_; }

 private:
  static int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
  void line_end();
  void put(unsigned char byte);
  void blank_row(int row);

  std::array<unsigned char, screen_rows * screen_columns> cells_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int band_top_ = 1;
  int band_bottom_ = 24;
  std::uint64_t generation_ = 0;
};

}  // namespace tq27
