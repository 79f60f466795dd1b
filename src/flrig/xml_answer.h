#pragma once
// An XML-RPC answer laid out as flrig 1.4.7 lays it out (XmlRpc++'s): a string as the bare text
// of <value>, integers as <i4>, arrays inline, each part on flrig's lines. Clients that read
// it with a few string searches (Hamlib's FLRig backend) find what they look for where flrig
// puts it.

#include <string>
#include <variant>
#include <vector>

namespace tq27::flrig {

struct Value {
  using List = std::vector<Value>;
  std::variant<std::string, int, List> content;

  // Implicit: a method's answer is written as the text, number or list it is.
  Value(std::string text) : content(std::move(text)) {}
  Value(const char* text) : content(std::string(text)) {}
  Value(int number) : content(number) {}
  Value(List list) : content(std::move(list)) {}
};

// What flrig's faults all carry.
inline constexpr int fault_code = -1;

std::string success_xml(const Value& value);
std::string fault_xml(int code, const std::string& text);

}  // namespace tq27::flrig
