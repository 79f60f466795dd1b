#pragma once
// How long each exchange pauses between its command and the taking of its answer, in settle
// counts (settle_count_length, radio_link.h): the screens and the network server pause alike,
// so a shared radio meets one rhythm whoever asks.

namespace tq27::pause_counts {

inline constexpr int identification = 100;  // after "ID;"
inline constexpr int status_query = 150;    // after "IF;", "FA;", "FB;" and the status's "MR"
inline constexpr int memory_query = 80;     // after each "MR" of the memory read-out
inline constexpr int memory_write = 200;    // after each "MW" of the memory load

}  // namespace tq27::pause_counts
