#pragma once
// The editing rules of the panels' number boxes, without widgets. A box
// holds the text exactly as typed; each edit reports a value in internal
// units at once, and the text is rewritten from the value only when the two
// no longer agree, so a value being typed is never reformatted under the
// cursor.

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/numbers.h"
#include "app/model/record_json.h"

namespace quorrel::ui {

// x rounded half up to dp decimals, in its shortest form: 1.5000 shows as
// "1.5", 2.0000 as "2", a rounded -0 as "0". Non-finite input gives "".
std::string formatFieldNumber(double x, int dp);

struct NumberFieldOptions {
  double factor = 1;  // shown = internal x factor
  int dp = 4;
  // The numbers taken, in internal units: at least min (above it when
  // aboveMin), at most max (below it when belowMax), a number above 0 at
  // least `least`.
  double min = 0;
  bool aboveMin = false;
  double max = std::numeric_limits<double>::infinity();
  bool belowMax = false;
  double least = 0;
  bool allowBlank = false;
  // What an empty box stands for when blanks are not allowed (0 unless set):
  // an empty box keeps showing empty while the value equals it.
  std::optional<double> blankValue;
};

// An edit's report: nothing, a blank (null), or a number in internal units.
// A refused text reports nothing and says why, for the box to show.
struct FieldReport {
  enum class Kind { None, Null, Number };
  Kind kind = Kind::None;
  double value = 0;
  std::string refusal;
  friend bool operator==(const FieldReport&, const FieldReport&) = default;
};

class NumberFieldModel {
 public:
  NumberFieldModel(std::optional<double> value, const NumberFieldOptions& options);

  const std::string& text() const { return text_; }
  const NumberFieldOptions& options() const { return options_; }
  // Label-like options (dp, min, allowBlank, blankValue) never rewrite the
  // text; a new factor goes through onValue.
  void setOptions(const NumberFieldOptions& options);

  // The user changed the text: it is kept as typed and reported.
  FieldReport onEdit(std::string_view text);
  // The value or the factor changed: the new text when the shown text no
  // longer agrees with the value, else nothing.
  std::optional<std::string> onValue(std::optional<double> value, double factor);
  // The focus left the box, or it now shows another record: whatever was
  // typed gives way to the text of the value, so a refused or half-typed
  // entry never stands for what is stored. The new text when it changed.
  std::optional<std::string> showValue(std::optional<double> value);

  // Whether an edit is going on: from its first keystroke to its end.
  bool editing() const { return start_.has_value(); }
  // The edit ends (the focus left, Enter, a units switch): when its text is
  // refused or unfinished, the value the box held when the edit began, to
  // be put back, so no prefix of a refused text stays stored ("18" of
  // "180"). Nothing when the text stands (a number, or blank).
  std::optional<std::optional<double>> endEdit();
  // The numbers the box takes, in the units it shows.
  base::NumberBounds bounds() const;

  // The text a value shows as.
  std::string shownText(std::optional<double> value) const;
  // Why the box's text is refused, to show beside it; empty when it is not.
  std::string refusal() const;

 private:
  base::TypedNumber read() const;

  std::string text_;
  NumberFieldOptions options_;
  // The value last given, in internal units.
  std::optional<double> value_;
  // The value when the edit going on began.
  std::optional<std::optional<double>> start_;
};

// The options of a box holding a number of this range, so the box refuses
// what the file reader would not keep. The box's own min stays where it is
// higher (no negatives unless told).
void setRange(NumberFieldOptions& options, model::NumberRange range);
// The same range in the units a box shows (shown = internal x factor).
base::NumberBounds boundsOf(model::NumberRange range, double factor = 1, bool whole = false);

// The looser boxes of the quote, review and library tables: the typed text
// stays while focused and the stored value shows again when the focus
// leaves. A blank reports null where null is allowed, else nothing; a
// number reports only when it is not under the floor (at least 0 unless
// told).
FieldReport looseNumberReport(std::string_view text, bool nullable,
                              const base::NumberBounds& bounds = base::kNoNegatives);
// A stored value as such a box shows it: the shortest form, rounded first
// when decimals are given; null shows empty.
std::string looseNumberText(std::optional<double> value, std::optional<int> decimals);

}  // namespace quorrel::ui
