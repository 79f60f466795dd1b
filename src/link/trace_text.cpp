/*
 * Builds trace text from its arguments alone, with no state kept between calls. trace_line joins
 * the parts in order: the moment from trace_time, who, the direction, then the bytes through
 * quoted_bytes, whose escaping keeps a line feed in the data from splitting the line.
 */
#include "link/trace_text.h"

#include <time.h>

#include <cstdio>

namespace tq27 {

std::string quoted_bytes(std::string_view bytes) {
  std::string out = "\"";
  out.reserve(bytes.size() + 8);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      default: break;
    }
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
      continue;
    }
    // Backslash, x, two digits and the terminating zero: byte 0x1A gives \x1A.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
  }
  out += '"';
  return out;
}

std::string trace_time(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  // Whole seconds rounded down, so that a moment before 1970 still gets its own second.
  const auto seconds = floor<std::chrono::seconds>(at);
  // From 0 to 999 even before 1970: 250 ms before it is second -1 plus 750 ms.
  const auto millis = duration_cast<milliseconds>(at - seconds).count();
  const time_t whole = static_cast<time_t>(seconds.time_since_epoch().count());
  tm utc{};
  ::gmtime_r(&whole, &utc);
  char text[96];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string trace_line(std::chrono::system_clock::time_point at, std::string_view who,
                       TraceDirection direction, std::string_view bytes, TracePieces pieces) {
  std::string line = trace_time(at);
  line += ' ';
  line += who;
  line += direction == TraceDirection::sent ? " sent " : " received ";
  line += quoted_bytes(bytes);
  // A single read, the default, adds no note.
  if (pieces.reads > 1) {
    line += " (" + std::to_string(pieces.reads) + " reads in " +
            std::to_string(pieces.over.count()) + " ms)";
  }
  line += '\n';
  return line;
}

}  // namespace tq27
