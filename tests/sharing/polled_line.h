#pragma once
// The run's line, open and held, just after the status display's poll heard the radio's status:
// for the handlers' tables, which then tell what a request sent after the poll.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "link/radio_line.h"
#include "support/fake_serial_port.h"

namespace tq27 {

struct PolledLine {
  explicit PolledLine(std::function<std::string(const std::string&)> respond)
      : line((serial.line->respond = std::move(respond), serial.hooks())),
        use(opened(line)),
        heard_before(serial.line->heard.size()) {}

  // The command lines the radio heard after the poll.
  std::vector<std::string> sent() const {
    return {serial.line->heard.begin() + heard_before, serial.line->heard.end()};
  }

  testing::FakeSerial serial;
  RadioLine line;
  RadioLine::Use use;
  std::size_t heard_before;

 private:
  static RadioLine::Use opened(RadioLine& line) {
    line.choose_port("COM1");
    line.hold();
    RadioLine::Use use = line.open(2);
    use.link().send_line("IF;");
    use.link().settle(150);
    use.link().take_answer();
    return use;
  }
};

}  // namespace tq27
