#include "rigctl/request.h"

#include "rigctl/hamlib_commands.h"

namespace tq27::rigctl {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Printable ASCII and blanks only: a control code or a byte above 126 is no part of Hamlib's
// protocol, and nothing of such a line is echoed back.
bool is_plain_text(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte > 0x7e) return false;
  }
  return true;
}

// rigctld takes any punctuation mark in front of a command as the separator of an extended
// answer, but for these, which begin a command or a comment.
bool is_separator(char c) {
  const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
                           (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
  return punctuation && c != '\\' && c != '_' && c != '#' && c != '(' && c != ')';
}

class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  }
  bool at_end() const { return position_ == text_.size(); }
  char peek() const { return text_[position_]; }
  void advance() { ++position_; }
  // The next word; empty at the end.
  std::string_view word() {
    skip_blanks();
    const std::size_t start = position_;
    while (position_ < text_.size() && !is_blank(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

Request invalid(Request request) {
  request.command = Command::invalid;
  request.error = rprt::invalid_parameter;
  return request;
}

bool argument_count_fits(const HamlibCommand& entry, const std::vector<std::string>& arguments) {
  if (entry.command == Command::not_available) return true;
  const auto count = static_cast<int>(arguments.size());
  // "M ?" asks for the list of modes: its passband may be left out.
  if (entry.command == Command::set_mode && count == 1 && arguments[0] == "?") return true;
  return count == entry.arguments;
}

}  // namespace

Request parse_request(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Request request;
  if (!is_plain_text(line)) return invalid(request);

  Words words(line);
  words.skip_blanks();
  if (words.at_end()) {
    request.command = Command::blank;
    return request;
  }
  if (words.peek() == '+') {
    request.form.extended = true;
    words.advance();
  }
  if (!words.at_end() && is_separator(words.peek())) {
    request.form = {true, words.peek()};
    words.advance();
  }
  words.skip_blanks();
  if (words.at_end()) return invalid(request);

  const char first = words.peek();
  if (first == '#') {
    request.command = Command::blank;
    return request;
  }
  // rigctld quits at the letter, whatever follows it.
  if (first == 'q' || first == 'Q') {
    request.command = Command::quit;
    return request;
  }
  const std::string_view token = words.word();
  const HamlibCommand* entry = nullptr;
  if (first == '\\') {
    entry = find_command_name(token.substr(1));
  } else if (token.size() == 1) {
    entry = find_command_letter(first);
  }
  if (entry == nullptr) return invalid(request);

  request.command = entry->command;
  request.name = entry->name;
  for (std::string_view word = words.word(); !word.empty(); word = words.word()) {
    request.arguments.emplace_back(word);
  }
  if (!argument_count_fits(*entry, request.arguments)) return invalid(std::move(request));
  return request;
}

}  // namespace tq27::rigctl
