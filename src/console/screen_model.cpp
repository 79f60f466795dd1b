#include "console/screen_model.h"

#include <algorithm>

#include "base/failure.h"

namespace tq27 {

ScreenModel::ScreenModel() { cells_.fill(' '); }

void ScreenModel::blank_row(int row) {
  std::fill_n(cells_.begin() + index(row, 1), screen_columns, static_cast<unsigned char>(' '));
}

void ScreenModel::clear() {
  for (int row = band_top_; row <= band_bottom_; ++row) blank_row(row);
  blank_row(screen_rows);
  cursor_row_ = band_top_;
  cursor_column_ = 1;
  ++generation_;
}

void ScreenModel::locate(int row, int column) {
  const bool row_ok = (row >= band_top_ && row <= band_bottom_) || row == screen_rows;
  if (!row_ok || column < 1 || column > screen_columns) {
    throw Failure(ErrorCode::illegal_function_call, Module::console);
  }
  cursor_row_ = row;
  cursor_column_ = column;
  ++generation_;
}

void ScreenModel::line_end() {
  // On the band's bottom row, and on row 25 below the band, a line end scrolls the band.
  if (cursor_row_ >= band_bottom_) {
    // Scroll the band up one row: its top row is lost, its bottom row comes up blank.
    auto first = cells_.begin() + index(band_top_, 1);
    auto last = cells_.begin() + index(band_bottom_, 1) + screen_columns;
    std::copy(first + screen_columns, last, first);
    blank_row(band_bottom_);
    cursor_row_ = band_bottom_;
  } else {
    ++cursor_row_;
  }
  cursor_column_ = 1;
  ++generation_;
}

void ScreenModel::put(unsigned char byte) {
  if (cursor_column_ == past_row_end) line_end();
  cells_[index(cursor_row_, cursor_column_)] = byte;
  ++cursor_column_;
  ++generation_;
}

void ScreenModel::print(std::string_view text) {
  // A text that does not fit in the rest of the row starts on the next one.
  const auto room = static_cast<std::size_t>(past_row_end - cursor_column_);
  if (!text.empty() && cursor_column_ != 1 && text.size() > room) line_end();
  for (char c : text) put(static_cast<unsigned char>(c));
}

void ScreenModel::print_line(std::string_view text) {
  print(text);
  line_end();
}

void ScreenModel::tab(int column) {
  if (column < 1 || column > screen_columns) {
    throw Failure(ErrorCode::illegal_function_call, Module::console);
  }
  if (cursor_column_ > column) line_end();
  while (cursor_column_ < column) put(' ');
}

void ScreenModel::view_rows(int top, int bottom) {
  if (top < 1 || bottom > screen_rows || top > bottom) {
    throw Failure(ErrorCode::illegal_function_call, Module::console);
  }
  band_top_ = top;
  band_bottom_ = bottom;
  cursor_row_ = top;
  cursor_column_ = 1;
  ++generation_;
}

void ScreenModel::view_all() { view_rows(1, screen_rows); }

void ScreenModel::erase_back() {
  if (cursor_column_ > 1) {
    --cursor_column_;
  } else if (cursor_row_ > band_top_) {
    --cursor_row_;
    cursor_column_ = screen_columns;
  } else {
    return;
  }
  cells_[index(cursor_row_, cursor_column_)] = ' ';
  ++generation_;
}

std::string ScreenModel::row_text(int row) const {
  const auto* start = cells_.data() + index(row, 1);
  return std::string(reinterpret_cast<const char*>(start), screen_columns);
}

}  // namespace tq27
