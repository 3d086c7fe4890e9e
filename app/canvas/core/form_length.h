#pragma once
// A length typed in a form over the print. It keeps the length it stands
// for in inches beside its text, so a switch of the display units shows the
// same length in the new unit, and what the form applies is what it shows.
// Its text is read by the one reader of typed numbers, with the range the
// file reader keeps for the length the form sets: a number past it stands
// for nothing, and says why.

#include <optional>
#include <string>

#include "app/base/numbers.h"
#include "app/records/records.h"

namespace quorrel::canvas {

// How a form writes a length: the canvas readouts' fixed decimals (3 in
// inches, 2 in millimetres), or the unit's own decimals with trailing zeros
// dropped.
enum class LengthDigits { Readout, Trimmed };

struct FormLength {
  std::string text;              // what the field shows
  std::optional<double> inches;  // what it stands for; none while no number
  // Why the number typed stands for nothing: it is past the range ("Type a
  // number of at most 100,000."); empty otherwise. Texts that are no number
  // (or a number under the form's own floor) are the form's to explain.
  std::string refusal;
  // What the file reader keeps of the length the form sets, in inches.
  base::NumberRange range;
  // The text the form wrote itself and the exact length behind it: while
  // the field reads as that text, the exact length counts, so an untouched
  // field changes nothing.
  std::string written;
  std::optional<double> writtenInches;
  LengthDigits digits = LengthDigits::Readout;
  friend bool operator==(const FormLength&, const FormLength&) = default;
};

// The text of a length in inches in the display units.
std::string lengthText(double inches, records::Units units, LengthDigits digits);

// A field that shows a length, or nothing (an empty field), of the lengths
// `range` holds.
FormLength lengthField(std::optional<double> inches, records::Units units, LengthDigits digits,
                       const base::NumberRange& range);

// The user typed `text` in the display units.
void editFormLength(FormLength& f, std::string text, records::Units units);

// The display units changed: a length is shown in the new unit; a text that
// is no number (or a number refused) stays as typed and is read in the new
// unit, and what the form wrote before counts no more.
void convertFormLength(FormLength& f, records::Units units);

// What the field must show in the display units: its text while that reads
// as its length, else the length written anew.
std::string expectedLengthText(const FormLength& f, records::Units units);

}  // namespace quorrel::canvas
