#pragma once
// What the network protocol needs of the radio, and nothing more. The server behind it decides
// where each answer comes from: the status display's latest poll, or an exchange of its own.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/status_layout.h"

namespace tq27 {

enum class RadioModelKind { ts440s, r5000 };  // "ID004;" / "ID005;"
enum class Vfo { a, b };

// The function the radio is on while on that VFO.
inline RadioFunction function_of(Vfo vfo) {
  return vfo == Vfo::a ? RadioFunction::vfo_a : RadioFunction::vfo_b;
}

class RadioAccess {
 public:
  virtual ~RadioAccess() = default;

  // The radio the identification named. Never touches the line.
  virtual RadioModelKind kind() const = 0;
  // The radio's answer to "IF;" as it came: 38 characters from a TS-440S ("IF...;").
  virtual std::string status_answer() = 0;
  // The radio's answer to "FA;" or "FB;" as it came ("FA00014250000;").
  virtual std::string vfo_answer(Vfo vfo) = 0;
  // Which VFO (or memory) the radio is on, when that is known without asking (a recent status
  // answer, or the "FN" tq27 sent since); nullopt: ask status_answer. Never touches the line.
  virtual std::optional<RadioFunction> known_function() { return std::nullopt; }
  // The mode digit ("1" to "6") last seen or set on a VFO, which the radio reports only while
  // it is on that VFO; nullopt when it is not known. Never touches the line.
  virtual std::optional<char> known_mode(Vfo) { return std::nullopt; }
  // A set command for the radio, ";" included ("FA00007074000;", "MD1;", "FN1;", "SP1;",
  // "TX;", "RX;"). The radio does not answer it.
  virtual void send(std::string_view command) = 0;
};

// Thrown by a RadioAccess call when the radio gave no answer in time: the client gets
// "RPRT -5" (time-out).
class RadioNotAnswering : public std::runtime_error {
 public:
  RadioNotAnswering() : std::runtime_error("the radio does not answer") {}
};

// Thrown by send for a command that would switch the VFO or the mode ("FN n", "MD n") while
// the transmitter is keyed by another client than the one asking: the radio stays as its
// owner keyed it. The client gets the refusal (rigctld's "RPRT -9", a flrig fault).
class SwitchRefused : public std::runtime_error {
 public:
  SwitchRefused()
      : std::runtime_error("another client keys the transmitter: the VFO and the mode stay") {}
};

// Thrown by an access that answers only from what is already known, when the request would
// need the line: the same request is then carried out again at the line's next free moment.
class NeedsLine : public std::runtime_error {
 public:
  NeedsLine() : std::runtime_error("the request needs the line") {}
};

}  // namespace tq27
