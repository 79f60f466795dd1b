#pragma once
// The ways a faulty radio or cable spoils an answer, for testing the program against them.

#include <cstddef>
#include <random>
#include <string>

namespace tq27sim {

// Escape sequences, BEL, NUL and the 8-bit CSI in the fields the status and memory screens
// show (IF frequency and offset, MR frequency and mode); other answers are left alone.
std::string with_control_bytes(std::string answer);

// Printable characters of the answer's length that do not start with its two letters.
std::string garbage_like(const std::string& answer, std::mt19937& random);

// The answer again and again, more than the program's 512-byte receive buffer.
inline constexpr std::size_t flood_size = 600;
std::string flood_of(const std::string& answer);

}  // namespace tq27sim
