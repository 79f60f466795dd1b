#pragma once
// What a well-used TS-440S might hold in its memories when the simulator starts.

#include <cstdint>
#include <vector>

namespace tq27sim {

struct DefaultChannel {
  int channel;
  std::uint64_t receive_hz;
  char mode;
  std::uint64_t transmit_hz;  // channels 90-99 only; equal to receive_hz when not split
  char transmit_mode;
};

// Channels not listed are empty: zero frequency, mode "0".
const std::vector<DefaultChannel>& default_channels();

}  // namespace tq27sim
