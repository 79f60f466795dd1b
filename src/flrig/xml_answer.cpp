#include "flrig/xml_answer.h"

#include <string_view>

namespace tq27::flrig {
namespace {

constexpr std::string_view declaration = "<?xml version=\"1.0\"?>\r\n";

// Text as XML character data; a control byte (which XML 1.0 cannot carry) becomes "?".
void append_text(std::string& xml, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '<') {
      xml += "&lt;";
    } else if (c == '>') {
      xml += "&gt;";
    } else if (c == '&') {
      xml += "&amp;";
    } else if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') {
      xml += '?';
    } else {
      xml += c;
    }
  }
}

void append_value(std::string& xml, const Value& value) {
  xml += "<value>";
  if (const auto* text = std::get_if<std::string>(&value.content)) {
    append_text(xml, *text);
  } else if (const auto* number = std::get_if<int>(&value.content)) {
    xml += "<i4>" + std::to_string(*number) + "</i4>";
  } else {
    xml += "<array><data>";
    for (const Value& item : std::get<Value::List>(value.content)) append_value(xml, item);
    xml += "</data></array>";
  }
  xml += "</value>";
}

}  // namespace

std::string success_xml(const Value& value) {
  std::string xml(declaration);
  xml += "<methodResponse><params><param>\r\n\t";
  append_value(xml, value);
  xml += "\r\n</param></params></methodResponse>\r\n";
  return xml;
}

std::string fault_xml(int code, const std::string& text) {
  std::string xml(declaration);
  xml += "<methodResponse><fault>\r\n\t<value><struct><member><name>faultCode</name><value><i4>";
  xml += std::to_string(code);
  xml += "</i4></value></member><member><name>faultString</name>";
  append_value(xml, Value(text));
  xml += "</member></struct></value>\r\n</fault></methodResponse>\r\n";
  return xml;
}

}  // namespace tq27::flrig
