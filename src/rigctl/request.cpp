#include "rigctl/request.h"

#include "rigctl/hamlib_commands.h"

namespace tq27::rigctl {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Printable ASCII and blanks only, but for the bytes above 126 that are commands of their own
// (0x8f for \dump_state): a control code or any other byte is no part of Hamlib's protocol,
// and nothing of such a line is echoed back.
bool is_plain_text(std::string_view line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x7e && find_command_letter(c) != nullptr) continue;
    if ((byte < 0x20 && c != '\t') || byte > 0x7e) return false;
  }
  return true;
}

// An argument is ASCII: the bytes above 126 that pass the line are commands only, and they are
// never echoed back.
bool is_ascii(std::string_view word) {
  for (const char c : word) {
    if (static_cast<unsigned char>(c) > 0x7e) return false;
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

// How many words the command reads: "M ?" and "U ?" ask for a list and stop there.
int arguments_wanted(const HamlibCommand& entry, const std::vector<std::string>& read) {
  if (!read.empty() && read[0] == "?") return 1;
  return entry.arguments;
}

// One request from where the words stand, the prefix already read into form.
Request read_command(Words& words, ResponseForm form) {
  Request request;
  request.form = form;
  const char first = words.peek();
  // rigctld quits at the letter, whatever follows it.
  if (first == 'q' || first == 'Q') {
    request.command = Command::quit;
    return request;
  }
  const HamlibCommand* entry = nullptr;
  if (first == '\\') {
    entry = find_command_name(words.word().substr(1));
  } else {
    words.advance();
    entry = find_command_letter(first);
    // rigctld takes the character after a letter as the blank before its first argument:
    // "F14250000" would set 4.25 MHz there. Here it is a mistake.
    const bool reads_on = entry != nullptr && (entry->arguments > 0 ||
                                               entry->command == Command::not_available);
    if (reads_on && !words.at_end() && !is_blank(words.peek())) return invalid(std::move(request));
  }
  if (entry == nullptr) return invalid(std::move(request));

  request.command = entry->command;
  request.answer_form = entry->answer_form;
  request.name = entry->name;
  if (entry->command == Command::not_available) {
    for (std::string_view word = words.word(); !word.empty(); word = words.word()) {
      if (!is_ascii(word)) return invalid(std::move(request));
      request.arguments.emplace_back(word);
    }
    return request;
  }
  while (static_cast<int>(request.arguments.size()) < arguments_wanted(*entry, request.arguments)) {
    const std::string_view word = words.word();
    // rigctld would wait for the argument on the next line; here the line is all there is.
    if (word.empty() || !is_ascii(word)) return invalid(std::move(request));
    request.arguments.emplace_back(word);
  }
  return request;
}

}  // namespace

std::vector<Request> read_requests(std::string_view line) {
  std::vector<Request> requests;
  if (!is_plain_text(line)) {
    requests.push_back(invalid(Request{}));
    return requests;
  }
  Words words(line);
  for (;;) {
    words.skip_blanks();
    if (words.at_end() || words.peek() == '#') return requests;
    // The prefix holds for the next command, blanks between them or not. rigctld reads a run
    // of marks: a "+" first asks for lines, the first other mark (a second "+" too) is the
    // separator, and the marks after it change nothing (";+f", "++f" with "+").
    ResponseForm form;
    bool separator_read = false;
    for (; !words.at_end(); words.skip_blanks()) {
      const char mark = words.peek();
      if (mark == '+' && !form.extended) {
        form.extended = true;
      } else if (is_separator(mark)) {
        if (!separator_read) form = {true, mark};
        separator_read = true;
      } else {
        break;
      }
      words.advance();
    }
    if (words.at_end()) {
      Request alone;
      alone.form = form;
      requests.push_back(invalid(std::move(alone)));
      return requests;
    }
    requests.push_back(read_command(words, form));
    const Command last = requests.back().command;
    if (last == Command::quit || last == Command::invalid) return requests;
  }
}

}  // namespace tq27::rigctl
