#include "net/listen_address.h"

#include <algorithm>
#include <cctype>

namespace tq27 {
namespace {

std::optional<int> port_of(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int port = std::stoi(std::string(text));
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& why,
                                                  int default_port) {
  ListenAddress address;
  address.port = default_port;
  if (text.empty()) {
    why = "an empty address; write PORT, ADDRESS or ADDRESS:PORT";
    return std::nullopt;
  }
  const auto bad_port = [&why](std::string_view port) {
    why = "\"" + std::string(port) + "\" is no port: a port is a number from 1 to 65535";
    return std::nullopt;
  };
  std::string_view host = text;
  std::optional<std::string_view> port_text;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      why = "an IPv6 address in brackets needs its \"]\"";
      return std::nullopt;
    }
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        why = "after \"]\" only \":PORT\" may follow";
        return std::nullopt;
      }
      port_text = rest.substr(1);
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const std::size_t colon = text.find(':');
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  } else if (all_digits(text)) {
    host = {};
    port_text = text;
  }
  if (port_text) {
    const std::optional<int> given = port_of(*port_text);
    if (!given) return bad_port(*port_text);
    address.port = *given;
  }
  if (!host.empty()) address.host = std::string(host);
  if (port_text && host.empty() && text.front() != '[' && !all_digits(text)) {
    why = "an address is missing before \":\"";
    return std::nullopt;
  }
  for (const char c : address.host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) {
      why = "the address holds a character that no address has";
      return std::nullopt;
    }
  }
  return address;
}

std::string listen_address_text(const ListenAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace tq27
