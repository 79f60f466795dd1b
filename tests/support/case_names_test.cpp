// Case names from a case's words: valid gtest names that keep apart the texts a table sets
// side by side, and leave a name that is one already as it is.

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tq27::testing {
namespace {

struct WordsCase {
  std::string words;
  std::string name;
};

TEST(CaseNames, SpellTheWordsReadably) {
  const std::vector<WordsCase> cases = {
      {"AltShiftXIsAltX", "AltShiftXIsAltX"},
      {"late_answer_in_front", "late_answer_in_front"},
      {"", "empty"},
      {"--model ts930", "model_ts930"},
      {"-v", "v"},
      {"--drop-after 2x", "drop_after_2x"},
      {"bin/tq27-sim --version", "bin_tq27_sim_version"},
      {"--latency -1", "latency_Minus1"},
      {"7040.5", "7040Dot5"},
      {"2d-1", "2dMinus1"},
      {"--5", "MinusMinus5"},
      {"MR0 05;", "MR0_05Semicolon"},
      {"&H1F", "AmpH1F"},
      {std::string("\x1b[2J\x07\0", 6), "EscLBracket2Jx07Nul"},
      {"\xc3\xa9", "xC3xA9"},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(name_from_words(c.words), c.name) << c.words;
}

TEST(CaseNames, KeepApartTextsThatDifferInASignADotOrABlank) {
  const std::vector<std::string> texts = {"5", "-5", "+5", "- 5", ".5", "5.", "--5", "  ", " ", "",
                                          "trail", "trail ", " trail", "MW0", "MW0 "};
  std::set<std::string> names;
  for (const std::string& text : texts) names.insert(name_from_words(text));
  EXPECT_EQ(names.size(), texts.size());
}

TEST(CaseNames, AreValidGtestNamesForEveryByteAndAnyLength) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (const std::string& words : {every_byte, std::string(300, 'F'), std::string(300, '-')}) {
    const std::string name = name_from_words(words);
    EXPECT_LE(name.size(), 64u);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789_"),
              std::string::npos)
        << name;
  }
}

struct Named {
  const char* name;
  int value;
};

struct Unnamed {
  std::vector<std::string> args;
  std::string words() const { return "made " + args.front(); }
};

TEST(CaseNames, ComeFromTheNameTheFieldOrTheTextItself) {
  EXPECT_EQ(CaseName()(::testing::TestParamInfo<Named>({"TwoFields", 2}, 0)), "TwoFields");
  EXPECT_EQ(CaseName(&Unnamed::args)(::testing::TestParamInfo<Unnamed>({{"--seed", "-1"}}, 0)),
            "seed_Minus1");
  EXPECT_EQ(CaseName(&Unnamed::words)(::testing::TestParamInfo<Unnamed>({{"x"}}, 0)), "made_x");
  EXPECT_EQ(CaseName()(::testing::TestParamInfo<std::string>("?;", 0)), "QuestionSemicolon");
  EXPECT_EQ(CaseName()(::testing::TestParamInfo<std::vector<std::string>>({"--log", "l"}, 0)),
            "log_l");
}

}  // namespace
}  // namespace tq27::testing
