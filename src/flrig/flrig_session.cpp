#include "flrig/flrig_session.h"

#include <xmlrpc-c/base.hpp>
#include <xmlrpc-c/girerr.hpp>
#include <xmlrpc-c/xml.hpp>

#include <exception>
#include <optional>

#include "flrig/flrig_methods.h"
#include "flrig/http_answer.h"
#include "flrig/http_request.h"
#include "flrig/quoted_text.h"
#include "flrig/xml_answer.h"

namespace tq27::flrig {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A markup declaration ("<!DOCTYPE", "<!ENTITY", ...): a call has no use for one, and the
// parser would expand its entities without bound (a "billion laughs" of a few hundred bytes
// holds it for seconds and gigabytes). Comments and CDATA ("<!-" and "<![") are left to the
// parser.
bool declares_markup(std::string_view xml) {
  for (std::size_t at = xml.find("<!"); at != std::string_view::npos; at = xml.find("<!", at + 2)) {
    if (at + 2 < xml.size() && is_letter(xml[at + 2])) return true;
  }
  return false;
}

}  // namespace

struct ParsedCall {
  std::string method;  // quoted_text: no method's name is longer, so one cut short is unknown
  xmlrpc_c::paramList params;
};

namespace {

CallRequest call_of(HttpRequest http) {
  CallRequest read;
  read.keep_alive = http.keep_alive;
  if (declares_markup(http.body)) {
    read.why = "a call declares no document type nor entities";
    return read;
  }
  try {
    auto call = std::make_shared<ParsedCall>();
    std::string method;
    xmlrpc_c::xml::parseCall(without_instructions(http.body), &method, &call->params);
    call->method = quoted_text(method);
    read.call = std::move(call);
  } catch (const std::exception& error) {
    read.why = quoted_text(error.what());
  }
  return read;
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

CallRequest read_call(std::string_view request) { return call_of(read_request(request)); }

Answer respond(const CallRequest& request, RadioAccess& radio) {
  const bool keep_alive = request.keep_alive;
  if (!request.call) return fault("not an XML-RPC call: " + request.why, keep_alive);
  const std::string& method = request.call->method;
  try {
    return answer(success_xml(call_method(method, request.call->params, radio)), keep_alive);
  } catch (const CallFault& error) {
    return fault(error.what(), keep_alive);
  } catch (const GarbledAnswer& error) {
    return fault(method + ": " + error.what(), keep_alive);
  } catch (const RadioNotAnswering& error) {
    return fault(method + ": " + error.what(), keep_alive);
  } catch (const SwitchRefused& error) {
    return fault(method + ": " + error.what(), keep_alive);
  }
}

Answer timed_out(const CallRequest& request) {
  const std::string method = request.call ? request.call->method + ": " : std::string();
  return fault(method + RadioNotAnswering().what(), request.keep_alive);
}

Answer respond(std::string_view request, RadioAccess& radio) {
  return respond(read_call(request), radio);
}

Answer timed_out(std::string_view request) {
  HttpRequest http;
  try {
    http = read_request(request);
  } catch (const std::invalid_argument&) {
  }
  return timed_out(call_of(std::move(http)));
}

}  // namespace tq27::flrig
