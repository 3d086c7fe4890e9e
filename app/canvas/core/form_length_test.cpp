#include "app/canvas/core/form_length.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/model/record_json.h"

namespace quorrel::canvas {
namespace {

using records::Units;

// A form's length field through edits and units switches: each step is an
// edit (text typed) or a switch, then the length the field stands for.
struct Step {
  std::optional<Units> switchTo;  // a units switch, else an edit
  std::string typed;
  std::optional<double> inches;  // after the step
  std::string shown = {};        // after a switch
};

struct Case {
  const char* what;
  double start;  // inches, shown in millimetres
  std::vector<Step> steps;
};

TEST(FormLength, StandsForWhatItShowsThroughEditsAndSwitches) {
  const double exact = 1.0 / 72;  // 0.35277... mm shown as "0.35"
  const Case cases[] = {
      {"the written text retyped with a space or a comma keeps the exact length",
       exact,
       {{{}, "0.35 ", exact}, {{}, "0,35", exact}, {{}, "0.350", exact}}},
      {"another number is the number typed", exact, {{{}, "0.36", 0.36 / 25.4}, {{}, "6,8", 6.8 / 25.4}}},
      {"a switch shows the same length in the new unit",
       1.5,
       {{Units::In, "", 1.5, "1.500"}, {{}, "1.5", 1.5}}},
      // Emptied, switched, then the old text typed again: a length in the
      // new unit, not the one the form wrote in the old unit.
      {"the old unit's text means the new unit after a switch",
       exact,
       {{{}, "", std::nullopt}, {Units::In, "", std::nullopt, ""}, {{}, "0.35", 0.35}}},
      {"a text that is no number stands for nothing", exact, {{{}, "abc", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Units units = Units::Mm;
    FormLength f = lengthField(c.start, units, LengthDigits::Readout, model::kTrueLength);
    for (const Step& s : c.steps) {
      if (s.switchTo) {
        units = *s.switchTo;
        convertFormLength(f, units);
        EXPECT_EQ(f.text, s.shown);
      } else {
        editFormLength(f, s.typed, units);
      }
      ASSERT_EQ(f.inches.has_value(), s.inches.has_value()) << s.typed;
      if (s.inches) {
        EXPECT_DOUBLE_EQ(*f.inches, *s.inches) << s.typed;
      }
    }
  }
}

// A number past the range the file reader keeps stands for nothing, and
// says why with its bound in the field's unit and decimals; texts that are
// no number, and numbers under the form's own floor, are the form's to
// explain.
TEST(FormLength, ANumberPastItsRangeStandsForNothingAndSaysWhy) {
  FormLength f = lengthField(std::nullopt, Units::Mm, LengthDigits::Trimmed, model::kTrueLength);
  const struct {
    std::optional<Units> switchTo;  // a units switch, else an edit
    std::string typed;
    std::optional<double> inches;
    std::string refusal;
  } steps[] = {
      {{}, "1e30", std::nullopt, "Type a number of at most 2,540,000."},
      {{}, "1e308", std::nullopt, "Type a number of at most 2,540,000."},
      {Units::In, "", std::nullopt, "Type a number of at most 100,000."},
      {{}, "100000", 100000, ""},
      {{}, "200000", std::nullopt, "Type a number of at most 100,000."},
      // Refused in inches, the text is read in the new unit.
      {Units::Mm, "", 200000 / 25.4, ""},
      {{}, "-1", -1 / 25.4, ""},
      {{}, "1,500", std::nullopt, ""},
      {{}, "1e400", std::nullopt, ""},
  };
  Units units = Units::Mm;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    if (s.switchTo) {
      units = *s.switchTo;
      convertFormLength(f, units);
    } else {
      editFormLength(f, s.typed, units);
    }
    EXPECT_EQ(f.inches, s.inches);
    EXPECT_EQ(f.refusal, s.refusal);
  }
  // With the readout's decimals, of a depth's range.
  FormLength depth = lengthField(0.5, Units::In, LengthDigits::Readout, model::kLength);
  editFormLength(depth, "1000.5", Units::In);
  EXPECT_EQ(depth.refusal, "Type a number of at most 1,000.");
  convertFormLength(depth, Units::Mm);
  EXPECT_EQ(depth.refusal, "");
  EXPECT_NEAR(*depth.inches, 1000.5 / 25.4, 1e-12);
}

}  // namespace
}  // namespace quorrel::canvas
