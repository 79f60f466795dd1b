#include "flrig/flrig_session.h"

#include <xmlrpc-c/base.hpp>
#include <xmlrpc-c/girerr.hpp>
#include <xmlrpc-c/xml.hpp>

#include <exception>
#include <optional>

#include "flrig/flrig_methods.h"
#include "flrig/http_answer.h"
#include "flrig/http_request.h"
#include "flrig/xml_answer.h"

namespace tq27::flrig {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct ParsedCall {
  std::string method;
  xmlrpc_c::paramList params;
};

// The call, or the reason it is none.
std::optional<ParsedCall> parse_call(const std::string& body, std::string* why) {
  ParsedCall call;
  try {
    xmlrpc_c::xml::parseCall(without_instructions(body), &call.method, &call.params);
    return call;
  } catch (const std::exception& error) {
    *why = error.what();
    return std::nullopt;
  }
}

Answer answer(const std::string& xml, bool keep_alive) { return Answer{http_ok(xml), !keep_alive}; }

Answer fault(const std::string& text, bool keep_alive) {
  return answer(fault_xml(fault_code, text), keep_alive);
}

}  // namespace

std::string without_instructions(std::string_view xml) {
  std::string kept;
  std::size_t at = 0;
  if (xml.substr(0, 5) == "<?xml" && xml.size() > 5 && (is_space(xml[5]) || xml[5] == '?')) {
    const std::size_t end = xml.find("?>");
    if (end == std::string_view::npos) return std::string(xml);
    at = end + 2;
    kept = xml.substr(0, at);
  }
  while (true) {
    std::size_t next = at;
    while (next < xml.size() && is_space(xml[next])) ++next;
    if (xml.substr(next, 2) != "<?") break;
    const std::size_t end = xml.find("?>", next + 2);
    if (end == std::string_view::npos) break;
    kept += xml.substr(at, next - at);
    at = end + 2;
  }
  kept += xml.substr(at);
  return kept;
}

Answer respond(std::string_view request, RadioAccess& radio) {
  const HttpRequest http = read_request(request);
  std::string why;
  const auto call = parse_call(http.body, &why);
  if (!call) return fault("not an XML-RPC call: " + why, http.keep_alive);
  try {
    return answer(success_xml(call_method(call->method, call->params, radio)), http.keep_alive);
  } catch (const CallFault& error) {
    return fault(error.what(), http.keep_alive);
  } catch (const GarbledAnswer& error) {
    return fault(call->method + ": " + error.what(), http.keep_alive);
  } catch (const RadioNotAnswering& error) {
    return fault(call->method + ": " + error.what(), http.keep_alive);
  } catch (const SwitchRefused& error) {
    return fault(call->method + ": " + error.what(), http.keep_alive);
  }
}

Answer timed_out(std::string_view request) {
  HttpRequest http;
  try {
    http = read_request(request);
  } catch (const std::invalid_argument&) {
  }
  std::string why;
  const auto call = parse_call(http.body, &why);
  const std::string method = call ? call->method + ": " : std::string();
  return fault(method + RadioNotAnswering().what(), http.keep_alive);
}

}  // namespace tq27::flrig
