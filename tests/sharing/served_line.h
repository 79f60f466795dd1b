#pragma once
// What the tests of the server on a shared line have in common: the status display's poll, as
// the screen makes it.

#include "link/radio_exchange.h"

namespace tq27 {

// The status display's poll: "IF;", its pause, its take.
inline RadioAnswer poll_status(RadioExchange& link) {
  link.send_line("IF;");
  link.settle(150);
  return link.take_answer();
}

}  // namespace tq27
