#pragma once
// A bench client's connection to a server on 127.0.0.1, as a station program keeps it.

namespace tq27::bench {

// Connects, trying for up to 5 s (a server takes a moment to listen); no Nagle delay, and a
// read gives up after 5 s. The descriptor, -1 when nothing took it.
int connect_client(int port);

}  // namespace tq27::bench
