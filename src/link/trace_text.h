#pragma once
// One line of the line's trace, as text: when, who caused it, which way, and the bytes.
//
//   2027-01-03T14:32:05.123Z screen sent "IF;\r"
//   2027-01-03T14:32:05.221Z screen received "IF00014074000     000000 0002000001 ;"
//   2027-01-03T14:32:05.300Z rigctld 127.0.0.1:51234 sent "FA;\r"
//   2027-01-03T14:32:05.312Z rigctld 127.0.0.1:51234 received "FA00014074000;" (14 reads in 30 ms)
//
// An answer read in more than one piece (a client's exchange looks every millisecond; an
// adapter passes bytes on in chunks) is one line, timed by its first piece, and says in how
// many reads and over how long it came.
//
// The time is UTC wall clock to the millisecond: the owner holds the trace against the other
// programs' logs and the journal (`journalctl --utc`), and hams keep their logs in UTC; the
// milliseconds between two lines are the line's own pauses.

#include <chrono>
#include <string>
#include <string_view>

namespace tq27 {

enum class TraceDirection { sent, received };

// The bytes between double quotes, so that a trailing blank shows: printable ASCII as it is,
// "\r", "\n", "\\" and "\"" for those four, "\xHH" for every other byte. So the text reads
// back to exactly the bytes, and no byte from the radio reaches a terminal or a journal raw.
std::string quoted_bytes(std::string_view bytes);

// "2027-01-03T14:32:05.123Z" for that moment, in UTC.
std::string trace_time(std::chrono::system_clock::time_point at);

// How the bytes of one line came: in how many reads, from the first to the last.
struct TracePieces {
  int reads = 1;
  std::chrono::milliseconds over{0};
};

// A whole line of the trace, "\n" at its end.
std::string trace_line(std::chrono::system_clock::time_point at, std::string_view who,
                       TraceDirection direction, std::string_view bytes,
                       TracePieces pieces = {});

}  // namespace tq27
