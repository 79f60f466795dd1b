#pragma once
// An XML-RPC call as Hamlib's FLRig backend posts it, with one parameter or none.

#include <string>

namespace tq27 {

inline std::string post(const std::string& method, const std::string& param = "") {
  std::string xml = "<?xml version=\"1.0\"?>\r\n<?clientid=\"hamlib(4532)\"?>\r\n<methodCall>"
                    "<methodName>" + method + "</methodName>\r\n";
  if (!param.empty()) xml += "<params><param><value>" + param + "</value></param></params>";
  xml += "</methodCall>\r\n";
  return "POST /RPC2 HTTP/1.1\r\nContent-type: text/xml\r\nContent-length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

}  // namespace tq27
