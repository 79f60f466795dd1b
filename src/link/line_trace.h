#pragma once
// tq27 --trace=FILE: every byte written to the radio and every byte read from it
// (trace_text.h), each line with who caused it: the screen, a network client ("rigctld
// 127.0.0.1:51234"), the server's own refresh of what clients read ("refresh"), or the closing
// of the line ("closing"). The link calls sent and received; the server says whom the bytes
// are for (TraceCause).
//
// A line a write, and a line an answer: what is read is gathered until it ends with ";" (the
// radio's answers do), and written then, or sooner when a line is sent, whom the bytes are
// for changes, or the trace ends, so that stray bytes are never held back behind the next
// answer.
//
// A file is appended to and kept under its bound: a line that would take it past the bound
// first moves it to FILE.1 (replacing the one before) and starts FILE afresh, so the trace
// holds between one and two bounds of the latest bytes. "-" is standard error (the journal,
// under systemd), never moved. A file that is no regular file (a pipe, a device) is never
// moved either.
//
// Tracing never stops the radio's work: each line is one write(2) with no sync, and a write
// or a move that fails (a full disk, a closed pipe) ends the trace, which says so once
// (on_stop). A pipe or socket whose reader has gone raises no SIGPIPE.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/trace_text.h"

namespace tq27 {

// The bound of a trace file: 1 MiB, about half an hour of the status display's poll (600
// bytes a second).
inline constexpr std::uintmax_t trace_file_bound = 1024 * 1024;
// Who caused bytes that nobody else has claimed: the operator's screens.
inline constexpr std::string_view screen_cause = "screen";

// The trace cannot be had: the reason, for the operator ("cannot open /x/t: No such file or
// directory").
class TraceUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LineTrace {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  // "-" for standard error, which may not be a terminal (the trace would write over the
  // screens); any other path is a file, opened for appending and made when missing. Throws
  // TraceUnavailable. clock: empty means the system's.
  static std::unique_ptr<LineTrace> open(const std::string& path,
                                         std::uintmax_t bound = trace_file_bound,
                                         WallClock clock = {});
  ~LineTrace();
  LineTrace(const LineTrace&) = delete;
  LineTrace& operator=(const LineTrace&) = delete;

  // Bytes the port took; nothing when bytes is empty.
  void sent(std::string_view bytes);
  // Bytes read off the port, gathered into the answer's line; nothing when bytes is empty.
  void received(std::string_view bytes);

  // Whom the bytes are for from now on; gives back whom they were for.
  std::string for_whom(std::string who);
  const std::string& whom() const { return who_; }

  // Why the trace stopped ("the trace /x/t stopped: No space left on device"); empty while
  // it goes on.
  const std::string& stopped() const { return stopped_; }
  // Told once, when the trace stops; it must not throw.
  std::function<void(const std::string& why)> on_stop;

 private:
  LineTrace(int fd, std::string path, bool movable, std::uintmax_t size, std::uintmax_t bound,
            WallClock clock);
  std::chrono::system_clock::time_point now() const;
  void write(const std::string& line);
  void write_received();
  bool write_all(std::string_view text);
  bool move_aside();
  void stop(const std::string& what, int system_errno);

  int fd_;
  std::string path_;
  bool movable_;          // a regular file of our own, kept under its bound
  bool guard_pipe_;       // a pipe or socket: a write may raise SIGPIPE
  std::uintmax_t size_;
  std::uintmax_t bound_;
  WallClock clock_;
  std::string who_{screen_cause};
  std::string stopped_;
  // The answer gathered so far, and when and in how many reads it came.
  std::string received_;
  std::chrono::system_clock::time_point first_read_{};
  std::chrono::system_clock::time_point last_read_{};
  int reads_ = 0;
};

// Whom the bytes are for while it lives; the one before comes back after. A null trace is
// fine: nothing is traced.
class TraceCause {
 public:
  TraceCause(LineTrace* trace, std::string who)
      : trace_(trace),
        before_(trace != nullptr ? trace->for_whom(std::move(who)) : std::string()) {}
  ~TraceCause() {
    if (trace_ != nullptr) trace_->for_whom(std::move(before_));
  }
  TraceCause(const TraceCause&) = delete;
  TraceCause& operator=(const TraceCause&) = delete;

 private:
  LineTrace* trace_;
  std::string before_;
};

}  // namespace tq27
