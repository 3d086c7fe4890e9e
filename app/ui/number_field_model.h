#pragma once
// The editing rules of every number box of the program, kit or loose,
// without widgets. A box holds the text exactly as typed; each edit reports
// a value in internal units at once, and the text is rewritten from the
// value only when the two no longer agree, so a value being typed is never
// reformatted under the cursor. While the text is refused or unfinished the
// edit reports the value the box held when it began, so nothing reads a
// prefix of the text ("18" of "180") as stored.

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/numbers.h"

namespace quorrel::ui {

// x rounded half up to dp decimals, in its shortest form: 1.5000 shows as
// "1.5", 2.0000 as "2", a rounded -0 as "0". Non-finite input gives "".
std::string formatFieldNumber(double x, int dp);

// What an empty box stands for.
enum class BlankMeans {
  Number,  // a number: the blank value (0 unless set)
  Null,    // null: a default worked out elsewhere
  Start,   // nothing: the box needs a number, and holds the one it began with
};

struct NumberFieldOptions {
  double factor = 1;          // shown = internal x factor
  std::optional<int> dp = 4;  // decimals shown; none: the shortest form
  BlankMeans blank = BlankMeans::Number;
  // The number of an empty box (BlankMeans::Number), 0 unless set: an empty
  // box keeps showing empty while the value equals it.
  std::optional<double> blankValue;
};

// An edit's report, in internal units: the value the text stands for (null
// for a blank), or, while the text is refused or unfinished, the value the
// edit began with, to be held (`held`). A refused text says why, for the box
// to show.
struct FieldReport {
  std::optional<double> value;
  bool held = false;
  std::string refusal;
  friend bool operator==(const FieldReport&, const FieldReport&) = default;
};

class NumberFieldModel {
 public:
  // `range`: what the file reader keeps of the value the box edits, in
  // internal units. Every box has one; there is no box of any number.
  NumberFieldModel(std::optional<double> value, const base::NumberRange& range,
                   const NumberFieldOptions& options = {});

  const std::string& text() const { return text_; }
  const NumberFieldOptions& options() const { return options_; }
  // Label-like options (dp, blanks) never rewrite the text; a new factor
  // goes through onValue.
  void setOptions(const NumberFieldOptions& options);

  // The range the box was made with.
  const base::NumberRange& range() const { return range_; }
  void setRange(const base::NumberRange& range) { range_ = range; }
  // The box's own floor and ceiling within its range, in internal units. A
  // box takes no negative unless its floor is set below 0 (a box whose
  // negative stands for none may go below its range). The ceiling is held
  // within the range.
  void setFloor(double lo, bool above = false);
  void setCeiling(double hi, bool below = false);
  // The numbers the box takes, in the units it shows.
  base::NumberRange taken() const;

  // The user changed the text: it is kept as typed and reported.
  FieldReport onEdit(std::string_view text);
  // What the box's last report stood for was refused where it was to be
  // kept (the store's door): the text counts as refused for `why` until the
  // next edit, and the value the edit began with is held.
  FieldReport refuse(std::string why);
  // The value or the factor changed: the new text when the shown text no
  // longer agrees with the value, else nothing. A text refused or
  // unfinished stays while the value is the one its edit began with.
  std::optional<std::string> onValue(std::optional<double> value, double factor);
  // The value changed while the box keeps what is typed (a loose box being
  // typed in): the text stays as it is.
  void noteValue(std::optional<double> value) { value_ = value; }
  // The focus left the box, or it now shows another record: whatever was
  // typed gives way to the text of the value. The new text when it changed.
  std::optional<std::string> showValue(std::optional<double> value);

  // Whether an edit is going on: from its first keystroke to its end.
  bool editing() const { return start_.has_value(); }
  // Whether the edit's text stands for no value and `value` is the one it
  // holds: the value the edit began with.
  bool holds(std::optional<double> value) const { return start_ && *start_ == value && !stands(); }
  // The edit ends (the focus left, Enter, a save, a units switch): a text
  // that does not stand (refused, unfinished, or a blank that holds) gives
  // way to the text of the value. The new text when it changed.
  std::optional<std::string> endEdit();

  // The text a value shows as.
  std::string shownText(std::optional<double> value) const;
  // Why the box's text is refused, to show beside it; empty when it is not.
  std::string refusal() const;
  // Whether the text stands for a value: a number taken, or a blank that
  // stands for one.
  bool stands() const;
  // Why the text stands for no value: a refusal, "Type a number." for the
  // start of one or for a blank that holds; empty when it stands.
  std::string whyNot() const;

 private:
  base::TypedNumber read() const;
  FieldReport held(std::string why = {}) const;

  std::string text_;
  base::NumberRange range_;
  // The box's own floor and ceiling: no negatives, no ceiling of its own.
  base::NumberRange own_{0, std::numeric_limits<double>::infinity()};
  NumberFieldOptions options_;
  // The value last given, in internal units.
  std::optional<double> value_;
  // The value when the edit going on began.
  std::optional<std::optional<double>> start_;
  // Why the store refused what the text stands for, until the next edit.
  std::string doorRefusal_;
};

// A stored value as a loose box shows it: the shortest form, rounded first
// when decimals are given; null shows empty.
std::string looseNumberText(std::optional<double> value, std::optional<int> decimals);

}  // namespace quorrel::ui
