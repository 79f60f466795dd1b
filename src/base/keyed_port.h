#pragma once
// The radio's port while its transmitter is keyed, where a crash can still reach it. A crash
// signal's handler may do little safely: it writes "RX;" and byte 13 to this descriptor with
// one write(2) before the program ends, so that a crash never leaves the radio transmitting.

namespace tq27 {

// The open port's descriptor from the moment "TX;" goes out; -1 once "RX;" has gone out or the
// port is closed.
void note_keyed_port(int fd) noexcept;
int keyed_port() noexcept;
// For a crash signal's handler (async-signal-safe): "RX;" and byte 13 to the keyed port, if
// any, in one write; errno is left as it was.
void unkey_for_crash() noexcept;

}  // namespace tq27
