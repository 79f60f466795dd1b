#include "console/console.h"

#include <algorithm>
#include <optional>

#include "base/failure.h"
#include "console/keys.h"
#include "console/signals.h"

namespace tq27 {
namespace {

constexpr char backspace = '\x08';
constexpr char ctrl_c = '\x03';
// Enough to empty the terminal's buffer, never an endless loop under a flood of input.
constexpr int most_discard_reads = 1000;

bool is_blank(char c) { return c == ' '; }

// The field of a typed line, or nothing when more than blanks follow it.
std::optional<std::string> line_result(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return std::string();
  std::string field;
  std::size_t rest;
  if (line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string::npos) {
      field = line.substr(at + 1);
      rest = line.size();
    } else {
      field = line.substr(at + 1, close - at - 1);
      rest = close + 1;
    }
  } else {
    const std::size_t comma = line.find(',', at);
    rest = comma == std::string::npos ? line.size() : comma;
    field = line.substr(at, rest - at);
    while (!field.empty() && is_blank(field.back())) field.pop_back();
  }
  for (std::size_t i = rest; i < line.size(); ++i) {
    if (!is_blank(line[i])) return std::nullopt;
  }
  return field;
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::show(bool cursor_visible) {
  terminal_.show(screen_, cursor_visible);
  if (const int signal_number = take_end_signal(); signal_number != 0) {
    throw Terminated{signal_number};
  }
}

void Console::catch_up() { show(false); }

void Console::take_input(int timeout_ms) {
  const std::string bytes = terminal_.read_input(timeout_ms);
  // Under the too-small notice no key reaches the screen it hides, half a sequence neither.
  if (terminal_.screen_hidden()) {
    if (!bytes.empty()) decoder_.reset();
    return;
  }
  for (std::string& key : decoder_.feed(bytes, KeyDecoder::Clock::now())) {
    keys_.push_back(std::move(key));
  }
}

std::string Console::poll_key() {
  catch_up();
  take_input(0);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string Console::next_key(bool cursor_visible, Deadline until) {
  for (;;) {
    show(cursor_visible);
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    if (until && std::chrono::steady_clock::now() >= *until) return {};
    // What came in for the work while the program was busy is done before the wait blocks.
    if (waiting_work_) waiting_work_();
    take_input(wait_limit_ms(until));
    if (waiting_work_) waiting_work_();
  }
}

int Console::wait_limit_ms(Deadline until) const {
  // Without limit, but a half-received sequence waits only until its delay is over, the
  // waiting work wakes the wait when its time is up, and so does the wait's own end.
  using std::chrono::milliseconds;
  std::optional<milliseconds> limit = decoder_.pending_for(KeyDecoder::Clock::now());
  const auto take_earlier = [&limit](milliseconds due) {
    due = std::max(due, milliseconds(0));
    limit = limit ? std::min(*limit, due) : due;
  };
  if (waiting_work_due_in_) {
    if (const auto due = waiting_work_due_in_()) take_earlier(*due);
  }
  if (until) {
    // Rounded up, so that the wait does not wake a little early and again at once.
    take_earlier(std::chrono::ceil<milliseconds>(*until - std::chrono::steady_clock::now()));
  }
  return limit ? static_cast<int>(limit->count()) : -1;
}

void Console::serve_while_waiting(int fd, std::function<void()> work, DueIn due_in) {
  waiting_work_ = std::move(work);
  waiting_work_due_in_ = std::move(due_in);
  terminal_.wake_also_on(fd);
}

void Console::show_title(const std::string& title) { terminal_.show_title(printable_text(title)); }

std::string Console::wait_key() { return next_key(false); }

std::string Console::wait_key_for(std::chrono::milliseconds limit) {
  return next_key(false, std::chrono::steady_clock::now() + limit);
}

void Console::discard_keys() {
  keys_.clear();
  for (int reads = 0; reads < most_discard_reads; ++reads) {
    if (terminal_.read_input(0).empty()) break;
  }
  decoder_.reset();
}

std::string Console::input_line(bool keep_row) {
  for (;;) {
    print("? ");
    std::string line;
    for (;;) {
      const std::string key = next_key(true);
      if (key == keys::enter) break;
      if (key.size() != 1) continue;  // extended keys have no part in a line
      const char c = key[0];
      if (c == ctrl_c) {
        print("*Break*");
        catch_up();
        throw BreakRequest{};
      }
      if (c == backspace) {
        if (!line.empty()) {
          line.pop_back();
          screen_.erase_back();
        }
        continue;
      }
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte > 0x7E) continue;  // other control characters
      if (line.size() >= longest_input_line) continue;
      line += c;
      print(key);
    }
    if (!keep_row) print_line();
    if (auto result = line_result(line)) return std::move(*result);
    print_line();
    print_line("Redo from start");
  }
}

}  // namespace tq27
