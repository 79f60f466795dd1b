// A network client's request lines, any bytes at all: the parser and the answers made without
// the radio never crash, every answer ends its line, and an answer that needed the radio's
// line, made on a line that is not open, fails only as the link's Failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/failure.h"
#include "link/radio_line.h"
#include "link/radio_link.h"
#include "rigctl/rig_request.h"
#include "rigctl/rigctl_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const tq27::RigRequest request = tq27::parse_rig_request(line);
  if (request.command == tq27::RigCommand::unknown && !request.long_name.empty()) std::abort();

  tq27::RadioLine radio_line;
  tq27::RigctlHandler handler;
  handler.set_receiver_only(size % 2 == 1);
  const std::optional<tq27::Reply> now = handler.answer_now(line, radio_line);
  if (now && !now->close_client && (now->bytes.empty() || now->bytes.back() != '\n')) {
    std::abort();
  }
  const tq27::Reply late = handler.timed_out(line);
  if (late.bytes.empty() || late.bytes.back() != '\n') std::abort();
  if (!now) {
    tq27::RadioLink closed;
    try {
      const tq27::Reply reply = handler.answer_with_line(line, closed);
      if (reply.bytes.empty() || reply.bytes.back() != '\n') std::abort();
    } catch (const tq27::Failure&) {
      // The closed link refuses its first command line, as a vanished port would.
    }
  }
  return 0;
}
