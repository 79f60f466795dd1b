#include "base/failure.h"

#include <cerrno>
#include <cstdio>

namespace tq27 {

std::string printable_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out;
}

std::string_view message_of(ErrorCode code) {
  switch (code) {
    case ErrorCode::illegal_function_call: return "Illegal function call";
    case ErrorCode::device_timeout: return "Device timeout";
    case ErrorCode::file_not_found: return "File not found";
    case ErrorCode::device_io_error: return "Device I/O error";
    case ErrorCode::input_past_end_of_file: return "Input past end of file";
    case ErrorCode::device_unavailable: return "Device unavailable";
    case ErrorCode::communication_buffer_overflow: return "Communication-buffer overflow";
    case ErrorCode::file_system: return "File system error";
  }
  return "Unknown error";
}

std::string file_system_message(int system_errno) {
  switch (system_errno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "Permission denied";
    case EIO:
      return "Device I/O error";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case ENAMETOOLONG:
      return "Bad file name";
    default:
      return "Path/File access error";
  }
}

std::string_view module_name(Module module) {
  switch (module) {
    case Module::console: return "CONSOLE ";
    case Module::link: return "LINK    ";
    case Module::status: return "STATUS  ";
    case Module::memory: return "MEMORY  ";
    case Module::shell: return "SHELL   ";
  }
  return "TQ27    ";
}

Failure::Failure(ErrorCode code, Module module, std::string host_detail)
    : std::runtime_error(std::string(message_of(code))),
      code_(code),
      module_(module),
      host_detail_(printable_text(host_detail)) {}

Failure::Failure(std::string message, Module module, std::string host_detail)
    : std::runtime_error(std::move(message)),
      code_(ErrorCode::file_system),
      module_(module),
      host_detail_(printable_text(host_detail)) {}

std::string Failure::report_line() const {
  // The address is the raising layer's number, then the error number, both in hexadecimal.
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(module_) & 0xFFFFu,
                static_cast<unsigned>(code_) & 0xFFFFu);
  return std::string(what()) + " in module " + std::string(module_name(module_)) +
         " at address " + address;
}

}  // namespace tq27
