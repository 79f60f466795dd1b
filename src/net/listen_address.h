#pragma once
// Where the network server listens: "[ADDRESS:]PORT" as the owner writes it on the command
// line. An IPv6 address with a port stands in brackets ("[::1]:4532").

#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

inline constexpr std::string_view default_listen_host = "127.0.0.1";
inline constexpr int default_listen_port = 4532;  // rigctld's own
inline constexpr int default_flrig_port = 12345;  // flrig's own

struct ListenAddress {
  std::string host = std::string(default_listen_host);
  int port = default_listen_port;
};

// "4532", "0.0.0.0:4532", "192.168.1.5", "[::1]:4532", "[::]", "::1", "localhost:4533".
// A text without a port listens on `default_port`. nullopt with `why` set for an empty text, a port
// outside 1-65535, or an unclosed bracket.
std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& why,
                                                  int default_port = default_listen_port);

// "127.0.0.1:4532", "[::1]:4532".
std::string listen_address_text(const ListenAddress& address);

}  // namespace tq27
