#include "console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/cp437.h"
#include "base/failure.h"
#include "console/operator_terminal.h"
#include "console/signals.h"
#include "console/terminal_type.h"

// Last, and without ncurses' function-like macros (clear, move, refresh, ...), which would
// collide with our own names.
#define NCURSES_NOMACROS
#include <curses.h>

namespace tq27 {
namespace {

constexpr int least_rows = 24;

// xterm sends Alt+letter as the letter with its eighth bit set unless told otherwise, which a
// UTF-8 xterm delivers as a character such as "ä": no Alt key at all. Its private modes 1036
// (metaSendsEscape) and 1039 (altSendsEscape) make it send Esc and the letter, as rxvt, the
// Linux console, tmux and screen do anyway; terminals that do not know the modes ignore them.
// The terminal's own settings are saved first and put back on every way out.
constexpr std::string_view save_and_set_alt_sends_escape = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr std::string_view restore_alt_sends_escape = "\x1b[?1036;1039r";
// xterm's window operations 22 and 23: push and pop the title (tmux and rxvt-unicode take them
// as well, or ignore them).
constexpr std::string_view push_title = "\x1b[22;0t";
constexpr std::string_view pop_title = "\x1b[23;0t";

// What restore_after_crash needs, kept where a signal handler can reach it without allocating.
int crash_fd = -1;
struct termios crash_modes {};
bool crash_modes_saved = false;
char crash_exit_strings[512];
std::size_t crash_exit_length = 0;

void add_exit_bytes(std::string_view bytes) {
  if (crash_exit_length + bytes.size() > sizeof crash_exit_strings) return;
  std::memcpy(crash_exit_strings + crash_exit_length, bytes.data(), bytes.size());
  crash_exit_length += bytes.size();
}

void add_exit_string(const char* capability) {
  const char* text = tigetstr(const_cast<char*>(capability));
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
  add_exit_bytes(text);
}

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The notice's words laid out in lines of at most `width` characters.
std::vector<std::string> wrap_words(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word(text.substr(at, end - at));
    at = end + 1;
    while (word.size() > limit) {  // a word longer than the line is cut
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      }
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

CursesTerminal::CursesTerminal(EventLoop* loop)
    : own_loop_(loop == nullptr ? std::make_unique<EventLoop>() : nullptr),
      loop_(loop == nullptr ? *own_loop_ : *loop) {
  try {
    take_over();
  } catch (...) {
    for (auto step = undo_steps_.rbegin(); step != undo_steps_.rend(); ++step) (*step)();
    throw;
  }
}

CursesTerminal::~CursesTerminal() {
  for (auto step = undo_steps_.rbegin(); step != undo_steps_.rend(); ++step) {
    try {
      (*step)();
    } catch (...) {
    }
  }
}

void CursesTerminal::take_over() {
  // Only the character type: numbers are written and read the same in every locale.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // Keys come from stdin; the screen goes to the operator's terminal even when stdout is
  // redirected.
  if (!isatty(STDIN_FILENO)) {
    throw TerminalUnavailable("standard input is not a terminal; tq27 reads its keys from it");
  }
  tty_ = open_operator_terminal();
  if (tty_ == nullptr) throw TerminalUnavailable("there is no terminal to show the screen on");
  if (tty_ != stdout) {
    std::FILE* opened = tty_;
    undo_steps_.push_back([opened] { std::fclose(opened); });
  }
  const int tty_fd = fileno(tty_);
  crash_modes_saved = tcgetattr(tty_fd, &crash_modes) == 0;
  crash_fd = tty_fd;
  undo_steps_.push_back([] { crash_fd = -1; });

  const char* term = std::getenv("TERM");
  const std::string term_text = std::string("TERM=") + (term != nullptr ? term : "");
  // Every screen is written in place, field by field: without cursor addressing (a dumb or
  // hard-copy terminal) it would run together on one line.
  switch (look_up_terminal_type(tty_fd)) {
    case TerminalType::unknown:
      throw TerminalUnavailable("cannot use the terminal (" + term_text + ")");
    case TerminalType::cannot_move_cursor:
      throw TerminalUnavailable("the terminal (" + term_text +
                                ") cannot move the cursor; tq27 needs one that can, such as xterm");
    case TerminalType::usable:
      break;
  }

  screen_ = newterm(nullptr, tty_, stdin);
  if (screen_ == nullptr) throw TerminalUnavailable("cannot use the terminal (" + term_text + ")");
  ::screen* made = screen_;
  undo_steps_.push_back([made] {
    endwin();
    delscreen(made);
  });
  set_term(screen_);

  raw();      // Ctrl+C is a key (byte 3), not a signal
  noecho();
  nonl();
  typeahead(-1);  // draw the whole update even while keys are waiting
  const int old_cursor = curs_set(0);
  if (old_cursor != ERR) undo_steps_.push_back([old_cursor] { curs_set(old_cursor); });

  write_all(tty_fd, save_and_set_alt_sends_escape.data(), save_and_set_alt_sends_escape.size());
  undo_steps_.push_back([tty_fd] {
    write_all(tty_fd, restore_alt_sends_escape.data(), restore_alt_sends_escape.size());
  });

  crash_exit_length = 0;
  add_exit_string("sgr0");
  add_exit_string("cnorm");
  add_exit_string("rmcup");
  add_exit_bytes(restore_alt_sends_escape);
}

void CursesTerminal::show_title(const std::string& title) {
  const int tty_fd = fileno(tty_);
  if (!title_pushed_) {
    write_all(tty_fd, push_title.data(), push_title.size());
    undo_steps_.push_back([tty_fd] { write_all(tty_fd, pop_title.data(), pop_title.size()); });
    add_exit_bytes(pop_title);
    title_pushed_ = true;
  }
  const std::string set = "\x1b]2;" + title + "\x1b\\";
  write_all(tty_fd, set.data(), set.size());
}

void CursesTerminal::restore_after_crash() {
  if (crash_fd < 0) return;
  if (crash_modes_saved) tcsetattr(crash_fd, TCSANOW, &crash_modes);
  write_all(crash_fd, crash_exit_strings, crash_exit_length);
  write_all(crash_fd, "\r\n", 2);
}

bool CursesTerminal::output_redirected() const { return !isatty(STDOUT_FILENO); }

void CursesTerminal::apply_resize() {
  struct winsize size {};
  if (ioctl(fileno(tty_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  repaint_ = true;
}

void CursesTerminal::draw_notice(int rows, int columns) {
  werase(stdscr);
  const std::string text = "tq27 needs a terminal of 80 columns and 24 rows; this one has " +
                           std::to_string(columns) + " columns and " + std::to_string(rows) +
                           " rows. Please make the window larger.";
  const std::vector<std::string> lines = wrap_words(text, columns);
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) {
    mvwaddnstr(stdscr, i, 0, lines[static_cast<std::size_t>(i)].c_str(), columns);
  }
  curs_set(0);
  wrefresh(stdscr);
}

void CursesTerminal::draw_cell(int row, int column, unsigned char code) {
  if (utf8_) {
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(code)), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, A_NORMAL, 0, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &cell);
    return;
  }
  const char line_drawing = cp437_line_drawing(code);
  const chtype glyph = line_drawing != 0 ? NCURSES_ACS(line_drawing)
                                         : static_cast<chtype>(cp437_to_ascii(code));
  mvwaddch(stdscr, row - 1, column - 1, glyph);
}

void CursesTerminal::show(const ScreenModel& screen, bool cursor_visible) {
  if (take_resize()) apply_resize();
  int rows = 0;
  int columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows < least_rows || columns < screen_columns) {
    // The program goes on with the model; the screen comes back when the window is larger.
    if (!notice_shown_ || repaint_) draw_notice(rows, columns);
    notice_shown_ = true;
    repaint_ = false;
    return;
  }
  if (notice_shown_) {
    notice_shown_ = false;
    repaint_ = true;
    // What waits unread was typed before the window was enlarged, under the notice.
    tcflush(STDIN_FILENO, TCIFLUSH);
  }

  const int cursor_row = screen.cursor_row();
  const int cursor_column = std::min(screen.cursor_column(), screen_columns);
  // At 24 rows the terminal shows rows 1-24, or rows 2-25 while the cursor stands on row 25
  // (the frequency prompt's last row), so that what the program waits on is always in view.
  const int rows_shown = rows > least_rows ? screen_rows : least_rows;
  const int first_row = rows_shown < screen_rows && cursor_row > rows_shown ? 2 : 1;
  if (first_row != shown_first_row_) {
    shown_first_row_ = first_row;
    repaint_ = true;
  }
  if (!repaint_ && screen.generation() == shown_generation_ && cursor_row == shown_cursor_row_ &&
      cursor_column == shown_cursor_column_ && cursor_visible == shown_cursor_visible_) {
    return;
  }

  if (repaint_) werase(stdscr);
  for (int line = 1; line <= rows_shown; ++line) {
    const int row = line + first_row - 1;
    for (int column = 1; column <= screen_columns; ++column) {
      const unsigned char code = screen.cell(row, column);
      auto& shown = shown_cells_[static_cast<std::size_t>((line - 1) * screen_columns + column - 1)];
      if (repaint_ || shown != code) {
        draw_cell(line, column, code);
        shown = code;
      }
    }
  }
  const int cursor_line = cursor_row - first_row + 1;
  const bool cursor_on = cursor_visible && cursor_line >= 1 && cursor_line <= rows_shown;
  if (cursor_on) wmove(stdscr, cursor_line - 1, cursor_column - 1);
  curs_set(cursor_on ? 1 : 0);
  wrefresh(stdscr);

  shown_generation_ = screen.generation();
  shown_cursor_row_ = cursor_row;
  shown_cursor_column_ = cursor_column;
  shown_cursor_visible_ = cursor_visible;
  repaint_ = false;
}

std::string CursesTerminal::read_input(int timeout_ms) {
  if (timeout_ms != 0) return wait_for_input(timeout_ms);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  if (poll(fds, count, 0) < 0) {
    if (errno == EINTR) return {};
    throw Terminated{SIGHUP};
  }
  if (count >= 2 && fds[1].revents != 0) drain_signal_wake();
  if (fds[0].revents != 0) return read_stdin();
  return {};
}

std::string CursesTerminal::wait_for_input(int timeout_ms) {
  bool readable = false;
  loop_.watch(STDIN_FILENO, [&readable] { readable = true; });
  const int wake = signal_wake_fd();
  if (wake >= 0) loop_.watch(wake, [] { drain_signal_wake(); });
  // It only ends the wait: the console serves what woke it once the wait is over.
  if (also_fd_ >= 0) loop_.watch(also_fd_, [] {});
  std::optional<EventLoop::TimePoint> until;
  if (timeout_ms > 0) until = loop_.now() + std::chrono::milliseconds(timeout_ms);
  const auto forget_all = [&] {
    loop_.forget(STDIN_FILENO);
    if (wake >= 0) loop_.forget(wake);
    if (also_fd_ >= 0) loop_.forget(also_fd_);
  };
  try {
    loop_.run_once(until);
  } catch (...) {
    forget_all();
    throw;
  }
  forget_all();
  return readable ? read_stdin() : std::string();
}

std::string CursesTerminal::read_stdin() {
  char buffer[256];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) return std::string(buffer, static_cast<std::size_t>(got));
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  throw Terminated{SIGHUP};  // end of input, or the terminal is gone (EIO)
}

}  // namespace tq27
