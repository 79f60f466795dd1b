// The code page 437 glyph table: every code shows as a visible character.

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace tq27 {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF); }

TEST(Cp437, NoCodeIsAControlCode) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(code));
    EXPECT_FALSE(is_control(glyph)) << "code " << code;
    EXPECT_LT(glyph, 0x10000u) << "code " << code;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct {
    unsigned char code;
    char32_t glyph;
  } const cases[] = {
      {0, U' '},     {1, U'☺'},  {2, U'☻'},   {7, U'•'},   {10, U'◙'},  {13, U'♪'},
      {24, U'↑'},    {25, U'↓'}, {26, U'→'},  {27, U'←'},  {31, U'▼'},  {32, U' '},
      {'A', U'A'},   {126, U'~'}, {127, U'⌂'}, {128, U'Ç'}, {179, U'│'}, {186, U'║'},
      {187, U'╗'},   {188, U'╝'}, {196, U'─'}, {200, U'╚'}, {201, U'╔'}, {205, U'═'},
      {219, U'█'},   {224, U'α'}, {227, U'π'}, {248, U'°'}, {254, U'■'}, {255, 0xA0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(Cp437, PrintableAsciiIsItself) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(cp437_to_unicode(static_cast<unsigned char>(code)), static_cast<char32_t>(code));
    EXPECT_EQ(cp437_to_ascii(static_cast<unsigned char>(code)), static_cast<char>(code));
  }
}

TEST(Cp437, EveryGlyphIsDistinctExceptTheTwoBlanks) {
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      if (a == 0 && b == 32) continue;
      EXPECT_NE(cp437_to_unicode(static_cast<unsigned char>(a)),
                cp437_to_unicode(static_cast<unsigned char>(b)))
          << a << " and " << b;
    }
  }
}

TEST(Cp437Fallback, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437_to_ascii(static_cast<unsigned char>(code));
    EXPECT_GE(c, 0x20) << "code " << code;
    EXPECT_LT(c, 0x7F) << "code " << code;
  }
  EXPECT_EQ(cp437_to_ascii(0x82), 'e');   // é
  EXPECT_EQ(cp437_to_ascii(0x18), '^');   // ↑
  EXPECT_EQ(cp437_to_ascii(0x19), 'v');   // ↓
  EXPECT_EQ(cp437_to_ascii(0xC4), '-');   // ─
  EXPECT_EQ(cp437_to_ascii(0xBA), '|');   // ║
  EXPECT_EQ(cp437_to_ascii(0xC9), '+');   // ╔
}

TEST(Cp437Fallback, FramesUseTheLineDrawingSet) {
  struct {
    unsigned char code;
    char letter;
  } const cases[] = {
      {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xBF, 'k'},
      {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xC3, 't'}, {0xCC, 't'},
      {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xC1, 'v'}, {0xCA, 'v'}, {0xC5, 'n'},
      {0xCE, 'n'}, {0x18, '-'}, {0x19, '.'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_line_drawing(c.code), c.letter) << int{c.code};
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(cp437_line_drawing(static_cast<unsigned char>(code)), 0) << code;
  }
}

}  // namespace
}  // namespace tq27
