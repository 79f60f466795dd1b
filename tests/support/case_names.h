#pragma once
// Names for the cases of a parameterised test, made from the case's own words, so that ctest
// and a failing run name each case readably instead of as a byte dump of its value:
//
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::Values(...), tq27::testing::CaseName());
//
// CaseName() takes the case's `name` member when it has one, else the case itself when it is
// a text or a list of texts; CaseName(&Case::field) takes that field (or what that member
// function returns) instead. A name that comes out twice in one instantiation stops the test
// program at its start, naming it. A case type also gets a PrintTo that prints the same
// words, for gtest's "where GetParam() = ..." when the case fails.

#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <functional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tq27::testing {

// The words as a gtest name ([A-Za-z0-9_], never empty, at most 64 characters). Letters, digits
// and '_' stay; a blank or '/' becomes '_'; an option's dashes ("--model") are dropped and a
// hyphen between words ("tq27-sim") is '_'; every other byte is spelled, so that texts which
// differ in a sign, a dot or a control byte get different names: "-5" is "Minus5", "7040.5"
// "7040Dot5", "- 5" "Minus_5", "MR0 05;" "MR0_05Semicolon", ESC "Esc", byte 0x07 "x07".
inline std::string name_from_words(std::string_view words) {
  constexpr std::size_t longest = 64;
  static constexpr std::pair<char, std::string_view> spellings[] = {
      {'-', "Minus"},     {'+', "Plus"},       {'.', "Dot"},        {',', "Comma"},
      {';', "Semicolon"}, {':', "Colon"},      {'&', "Amp"},        {'"', "Quote"},
      {'?', "Question"},  {'=', "Equals"},     {'<', "Lt"},         {'>', "Gt"},
      {'\'', "Apostrophe"}, {'!', "Bang"},    {'#', "Hash"},       {'$', "Dollar"},
      {'%', "Percent"},   {'*', "Star"},       {'@', "At"},         {'|', "Bar"},
      {'~', "Tilde"},     {'^', "Caret"},      {'`', "Backtick"},   {'\\', "Backslash"},
      {'(', "LParen"},    {')', "RParen"},     {'[', "LBracket"},   {']', "RBracket"},
      {'{', "LBrace"},    {'}', "RBrace"},     {'\0', "Nul"},       {'\t', "Tab"},
      {'\n', "Lf"},       {'\r', "Cr"},        {'\x1b', "Esc"},     {'\x7f', "Del"}};
  const auto spelled = [](char c) -> std::string {
    for (const auto& [byte, spelling] : spellings) {
      if (byte == c) return std::string(spelling);
    }
    const char* hex = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return {'x', hex[byte >> 4], hex[byte & 15]};
  };
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

  std::string name;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const char c = words[i];
    if (is_letter(c) || is_digit(c) || c == '_') {
      name += c;
      continue;
    }
    if (c == ' ' || c == '/') {
      name += '_';
      continue;
    }
    if (c == '-') {
      std::size_t after = i;
      while (after < words.size() && words[after] == '-') ++after;
      const bool word_follows = after < words.size() && is_letter(words[after]);
      if (word_follows && (i == 0 || words[i - 1] == ' ')) {
        i = after - 1;  // an option's dashes
        continue;
      }
      if (word_follows && after == i + 1 && (is_letter(words[i - 1]) || is_digit(words[i - 1]))) {
        name += '_';  // a hyphen between words
        continue;
      }
    }
    name += spelled(c);
  }
  if (name.size() > longest) name.resize(longest);
  return name.empty() ? "empty" : name;
}

namespace case_names_detail {

template <typename T>
concept Text = std::convertible_to<const T&, std::string_view>;

template <typename T>
concept Texts = std::ranges::input_range<const T> && Text<std::ranges::range_value_t<const T>>;

template <typename T>
concept Named = requires(const T& c) {
  { c.name } -> std::convertible_to<std::string_view>;
};

// The words of a text or of a list of texts, the list's parted by blanks.
template <typename T>
std::string words_of(const T& value) {
  if constexpr (Text<T>) {
    return std::string(std::string_view(value));
  } else {
    static_assert(Texts<T>, "a case is named from a text or a list of texts");
    std::string words;
    for (const auto& text : value) {
      if (!words.empty()) words += ' ';
      words += std::string_view(text);
    }
    return words;
  }
}

}  // namespace case_names_detail

// The name generator for INSTANTIATE_TEST_SUITE_P (see the top of this file).
template <typename Field = std::nullptr_t>
class CaseName {
 public:
  CaseName() = default;
  explicit CaseName(Field field) : field_(field) {}

  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    if constexpr (!std::is_same_v<Field, std::nullptr_t>) {
      return name_from_words(case_names_detail::words_of(std::invoke(field_, info.param)));
    } else if constexpr (case_names_detail::Named<Case>) {
      return name_from_words(std::string_view(info.param.name));
    } else {
      return name_from_words(case_names_detail::words_of(info.param));
    }
  }

 private:
  Field field_{};
};

}  // namespace tq27::testing
