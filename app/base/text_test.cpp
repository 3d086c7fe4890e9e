/*
 * Pins the exact results of the UTF-8, white space, file name and base64 helpers, mostly as bytes.
 * Several tests walk a table of inputs and expected results and usually stream the input into the
 * assertion, so that a failure names the row. A change in how bad input is replaced, cut or
 * refused shows up here first.
 */
#include "app/base/text.h"

#include <gtest/gtest.h>

#include "app/base/file_names.h"

namespace quorrel::base {
namespace {

TEST(Utf8, DecodesAndReplacesBadSequences) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"abc", U"abc"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC3", U"\uFFFD"},                      // truncated
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"a\xFFz", U"a\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
  EXPECT_TRUE(isValidUtf8("\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(isValidUtf8("\xC3"));
  EXPECT_EQ(encodeUtf8(U"\u00E9\U0001F600x"), "\xC3\xA9\xF0\x9F\x98\x80x");
  // A lone surrogate cannot be written in a U literal, so it is built from its number. EF BF BD
  // are the UTF-8 bytes of U+FFFD.
  EXPECT_EQ(encodeUtf8(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf8, FoldsAsciiAndLatin1Only) {
  // C3 97 (U+00D7) lies inside the folded range and still stays, C3 9F lies just past its end, and
  // CE 91 is Greek, outside Latin-1.
  EXPECT_EQ(foldCaseUtf8("AbZ \xC3\x80\xC3\x89\xC3\x97\xC3\x9E \xC3\x9F \xCE\x91"),
            "abz \xC3\xA0\xC3\xA9\xC3\x97\xC3\xBE \xC3\x9F \xCE\x91");
}

TEST(Text, TrimsUnicodeSpaceAndKeepsInnerText) {
  struct Case {
    std::string in, trimmed, plain;
  } cases[] = {
      {"  MATL \t", "MATL", "  MATL \t"},
      {"\u00A0 6061-T6 \u2009", "6061-T6", "  6061-T6  "},
      {"\uFEFF\u3000x\u00A0y\u2028", "x\u00A0y", "  x y "},
      {"\u200B", "\u200B", "\u200B"},  // zero width space is no white space
      {"\n\r\v\f", "", "\n\r\v\f"},
      {"a\xFF ", "a\uFFFD", "a\uFFFD "},  // invalid bytes are replaced once the text is rebuilt
  };
  // The same input goes through both helpers: trimming drops the outer spaces and leaves the inner
  // no-break space alone, while plainSpaces keeps the number of code points and only swaps the
  // non-ASCII spaces.
  for (const Case& c : cases) {
    EXPECT_EQ(trimText(c.in), c.trimmed) << c.in;
    EXPECT_EQ(plainSpaces(c.in), c.plain) << c.in;
  }
  EXPECT_EQ(lowerAscii("Gripper.PDF \u00C9"), "gripper.pdf \u00C9");
}

TEST(Text, CutsBetweenCodePoints) {
  EXPECT_EQ(cutText("Drill", 5), "Drill");
  EXPECT_EQ(cutText("Drill", 3), "Dri");
  EXPECT_EQ(cutText("\u00d8 10 mm", 1), "\u00d8");
  EXPECT_EQ(cutText("\u00d8\u00d8\u00d8", 2), "\u00d8\u00d8") << "two letters of two bytes each";
  EXPECT_EQ(cutText("a\U0001F527b", 2), "a\U0001F527");
  EXPECT_EQ(cutText(std::string(5'000'000, 'x'), 256).size(), 256u);
  EXPECT_EQ(cutText("", 0), "");
}

TEST(FileNames, ExtensionsAndPrintNames) {
  struct Case {
    std::string name, ext, stripped;
    bool picture;
  } cases[] = {
      {"bracket rev B.PDF", "pdf", "bracket rev B", false},
      {"scan.TIFF", "tiff", "scan", true},
      {"a.b.jpeg", "jpeg", "a.b", true},
      {"notes.txt", "txt", "notes.txt", false},
      {".pdf", "pdf", "", false},
      {"noext", "", "noext", false},
  };
  // The extension is what follows the last dot, in lower case, so a.b.jpeg gives jpeg. Stripping
  // leaves an extension such as txt in place, and a name that is nothing but .pdf becomes empty.
  for (const Case& c : cases) {
    EXPECT_EQ(fileExtension(c.name), c.ext) << c.name;
    EXPECT_EQ(stripPrintExtension(c.name), c.stripped) << c.name;
    EXPECT_EQ(isPictureExtension(c.ext), c.picture) << c.name;
  }
}

TEST(Base64, EncodesRfcVectors) {
  struct Case {
    std::string plain, coded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.plain.begin(), c.plain.end());
    EXPECT_EQ(encodeBase64(bytes), c.coded);
    // Comparing the optional with a plain vector also demands that it holds a value.
    EXPECT_EQ(decodeBase64(c.coded), bytes) << c.coded;
  }
}

TEST(Base64, ReadsLenientlyButRejectsForeignCharacters) {
  const auto foob = std::vector<std::uint8_t>{'f', 'o', 'o', 'b'};
  EXPECT_EQ(decodeBase64("Zm9vYg"), foob);              // missing padding
  EXPECT_EQ(decodeBase64(" Zm9v\r\n\tYg== \n"), foob);  // white space
  // Z and Zm9vY leave one character over a group of four, six bits and too few for a byte. Zg=a
  // has data after padding, and Zm-_ uses the URL-safe alphabet.
  for (const char* bad : {"Zm9v!", "Z", "Zg=a", "Zg===", "Zm9vY", "Zm-_", "Zm9v\xC3\xA9"}) {
    EXPECT_FALSE(decodeBase64(bad).has_value()) << bad;
  }
  // Covers every byte value; 256 is 85 groups of three and one byte over, so the coded text also
  // ends in padding.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(decodeBase64(encodeBase64(all)), all);
}

}  // namespace
}  // namespace quorrel::base
