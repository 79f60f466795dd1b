#pragma once
// Cuts the bytes from the line into commands at each ";". A carriage return is skipped, as
// the radio does. A command that grows past any the radio knows is dropped and reported as
// unknown when its ";" finally comes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tq27sim {

class CommandSplitter {
 public:
  static constexpr std::size_t max_command = 64;

  struct Command {
    std::string text;  // without ";"
    bool overlong = false;
  };

  // Feeds one byte; true and `out` filled when it closed a command.
  bool feed(char byte, Command& out);

 private:
  std::string pending_;
  bool overlong_ = false;
};

}  // namespace tq27sim
