// The key decoder on arbitrary bytes and arrival times: it must not crash, every key text is
// one byte (never NUL, never 128-255) or NUL plus a scan code, the pending time stays within
// the escape delay, time alone empties it, and a sequence decodes the same whether its bytes
// come in one read or one by one at the same moment.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

using namespace std::chrono_literals;
using Clock = tq27::KeyDecoder::Clock;
constexpr auto delay = 100ms;

void check_keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (key.size() == 1) {
      const auto byte = static_cast<unsigned char>(key[0]);
      if (byte == 0 || byte >= 0x80) std::abort();
    } else if (key.size() != 2 || key[0] != '\0') {
      std::abort();
    }
  }
}

void check_pending(const tq27::KeyDecoder& decoder, Clock::time_point now) {
  if (auto left = decoder.pending_for(now)) {
    if (*left < 0ms || *left > delay) std::abort();
  }
}

void append(std::vector<std::string>& to, std::vector<std::string> keys) {
  check_keys(keys);
  for (auto& key : keys) to.push_back(std::move(key));
}

std::vector<std::string> at_one_moment(std::string_view bytes, bool one_by_one) {
  tq27::KeyDecoder decoder(delay);
  const Clock::time_point t0{};
  std::vector<std::string> keys;
  if (one_by_one) {
    for (std::size_t i = 0; i < bytes.size(); ++i) append(keys, decoder.feed(bytes.substr(i, 1), t0));
  } else {
    append(keys, decoder.feed(bytes, t0));
  }
  append(keys, decoder.expire(t0 + 1h));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Feeds with times: each control byte gives the length of the next feed (low four bits) and
  // the time since the last one (high four bits, 10 ms steps, so some pass the delay).
  tq27::KeyDecoder decoder(delay);
  Clock::time_point now{};
  std::size_t at = 0;
  while (at < input.size()) {
    const auto control = static_cast<unsigned char>(input[at++]);
    now += (control >> 4) * 10ms;
    if ((control & 0x0F) == 0x0F) {
      check_keys(decoder.expire(now));
    } else {
      const std::string_view feed = input.substr(at, control & 0x0F);
      at += feed.size();
      check_keys(decoder.feed(feed, now));
    }
    check_pending(decoder, now);
  }
  check_keys(decoder.expire(now + delay));
  if (decoder.pending_for(now + delay)) std::abort();

  // The splitting of reads alone never changes the keys.
  if (at_one_moment(input, false) != at_one_moment(input, true)) std::abort();
  return 0;
}
