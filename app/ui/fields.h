#pragma once
// The labelled fields of the panels and dialogs. Each reports the user's own
// edits through its change function (connected to the editing signals
// only), and its setters compare before they set, so a refresh from the
// store never calls back and never moves the cursor of unchanged text.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/units.h"
#include "app/ui/number_field_model.h"
#include "app/ui/readouts.h"
#include "app/ui/scaled_panel.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace quorrel::ui {

class LooseNumberEdit;

// Where a box's edit is put back: an edit that ends with its text refused
// returns the project to what it was when the edit began, taking the undo
// steps its keys made with it. The program installs its store's; without
// one (or where the box edits no project) the box puts its start value
// back through its change function.
class EditRuns {
 public:
  virtual ~EditRuns() = default;
  // An edit begins (its first key).
  virtual void begin() {}
  // The edit ends refused: true when the project was put back.
  virtual bool putBack() { return false; }
  // Around the edited box's own changes (its change function).
  virtual void ownChange(bool /*on*/) {}
};
EditRuns& editRuns();
// Installs `runs` (null: none); the caller keeps it alive while installed.
void setEditRuns(EditRuns* runs);

// Says beside a number box why the text typed in it is refused ("Use a
// point for decimals: 1.250"), in small warn-coloured text; hidden while
// nothing is refused.
class RefusalNote : public WarnLabel {
  Q_OBJECT

 public:
  explicit RefusalNote(QWidget* parent = nullptr);
  void setReason(const QString& reason);
  // Shows the refusals of these boxes (the one typed in last).
  void watch(LooseNumberEdit* box);
};

// One row: the label at the left in soft ink, a 64-px box with the number
// right-aligned, and a 36-px slot with the unit. The box shows an internal
// (inch-based) value times the factor and reports each keystroke in
// internal units; there is no commit step. It takes any text: a refused
// one reports nothing and a line under the row says why. What is typed
// stays only while the box has the focus: once the focus leaves (Enter
// leaves it too), the box shows the value it was last given, so a refused
// or emptied entry never stands in for what is stored.
class NumberField : public Scaled<QWidget> {
  Q_OBJECT

 public:
  using OnChange = std::function<void(std::optional<double>)>;

  explicit NumberField(const QString& label, QWidget* parent = nullptr);

  void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }
  // A new value or factor runs the rewrite rule; nothing else does.
  void setValue(std::optional<double> value);
  // Names the record the value belongs to (a setup, a shape). When it
  // changes, the box drops what was typed for the old record and shows the
  // value whole, focused or not.
  void setRecord(const QString& record);
  void setFactor(double factor);
  // Factor, unit label and decimals of a display unit at once.
  void setDisplayUnit(const model::DisplayUnit& unit);
  void setLabel(const QString& label);
  void setUnit(const QString& unit);
  void setDp(int dp);
  void setMin(double min, bool above = false);
  // The range a shop can meet, the one the file reader holds (in internal
  // units); a number past it is refused with the reason.
  void setRange(model::NumberRange range);
  // A caller's own bound within it (a tip angle below 180, a groove's
  // bottom within its top), in internal units.
  void setMax(double max, bool below = false);
  void setAllowBlank(bool allow);
  // What an empty box stands for when blanks are not allowed; it is shown
  // as the placeholder unless one is set.
  void setBlankValue(std::optional<double> value);
  void setPlaceholder(const QString& placeholder);

  std::optional<double> value() const { return value_; }
  QLineEdit* box() const { return box_; }
  QLabel* label() const { return label_; }
  QLabel* unitLabel() const { return unit_; }
  RefusalNote* refusalNote() const { return note_; }

  void applyScale(const UiScale& scale) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edited(const QString& text);
  // An edit that ends refused puts back the value it began with.
  void endEdit();
  void showText(const std::string& text);
  void rewrite(std::optional<double> value, double factor);
  void showValue();
  void updatePlaceholder();

  NumberFieldModel model_;
  std::optional<double> value_;
  QString record_;
  bool shown_ = false;  // the first value sets the text whole
  QString placeholder_;
  OnChange onChange_;
  QLabel* label_;
  QLineEdit* box_;
  QLabel* unit_;
  RefusalNote* note_;
};

// The number boxes of the quote, review and library tables: the typed text
// stays while the box has the focus, each keystroke reports, and the stored
// value shows again when the focus leaves. A refused text reports nothing
// and says why through `refusalChanged`, for a RefusalNote beside the box.
class LooseNumberEdit : public Scaled<QLineEdit> {
  Q_OBJECT

 public:
  using OnChange = std::function<void(std::optional<double>)>;

  // `nullable`: an empty box reports null (else nothing). `decimals`: the
  // shown value is rounded first. `baseWidth`: the box's width before scaling.
  LooseNumberEdit(bool nullable, std::optional<int> decimals, int baseWidth, QWidget* parent = nullptr);

  void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }
  // The numbers it takes, as it shows them: no negative unless told.
  void setBounds(const base::NumberBounds& bounds) { bounds_ = bounds; }
  // The range a shop can meet, the one the file reader holds; `factor`:
  // shown = stored x factor.
  void setRange(model::NumberRange range, double factor = 1);
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return value_; }
  // Why the typed text is refused; empty when it is not.
  const QString& refusal() const { return refusal_; }
  // The attention ring of an open quote gap.
  void setAttention(bool on);

  void applyScale(const UiScale& scale) override;

 signals:
  void refusalChanged(const QString& reason);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void showStored();
  void setRefusal(const QString& reason);
  void edited(const QString& text);
  // An edit that ends with nothing taken from its text puts back the value
  // it began with.
  void endEdit();

  bool nullable_;
  std::optional<int> decimals_;
  int baseWidth_;
  base::NumberBounds bounds_ = base::kNoNegatives;
  std::optional<double> value_;
  // The value when the edit going on began.
  std::optional<std::optional<double>> start_;
  QString edited_;  // the text of the last edit
  QString refusal_;
  OnChange onChange_;
};

// Keeps the box's whole text, or its placeholder while it is empty, as its
// tooltip whenever the box is too narrow to show it.
void tipWhenCut(QLineEdit* box);

// The label on its own line above a full-width box; every change of the
// text is passed on whole.
class TextField : public QWidget {
  Q_OBJECT

 public:
  explicit TextField(const QString& label, QWidget* parent = nullptr);
  void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }
  void setValue(const QString& value);
  void setPlaceholder(const QString& placeholder);
  QLineEdit* box() const { return box_; }

 private:
  std::function<void(const QString&)> onChange_;
  QLineEdit* box_;
};

// A drop-down whose open list is as tall as its options, within the window;
// it asks for the width of its longest option, as Qt's own does.
class DropDown : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  void showPopup() override;
};

// A drop-down that may be narrower than its longest option: it asks for
// little width, cuts its shown text with "…" to the room it has, and then
// gives the whole text as its tooltip. Its open list is as tall as its
// options, within the window.
class ComboBox : public DropDown {
  Q_OBJECT

 public:
  explicit ComboBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect textRoom() const;
  void updateTip();
};

struct SelectOption {
  QString value;
  QString label;
  friend bool operator==(const SelectOption&, const SelectOption&) = default;
};

// The label above a full-width drop-down of options in their order; a
// choice passes on the option's value.
class SelectField : public QWidget {
  Q_OBJECT

 public:
  explicit SelectField(const QString& label, QWidget* parent = nullptr);
  void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }
  void setOptions(const std::vector<SelectOption>& options);
  // Shows the option of this value (none when no option has it).
  void setValue(const QString& value);
  QString value() const;
  QComboBox* box() const { return box_; }

 private:
  std::function<void(const QString&)> onChange_;
  std::vector<SelectOption> options_;
  QString value_;
  QComboBox* box_;
};

class CheckField : public QWidget {
  Q_OBJECT

 public:
  explicit CheckField(const QString& label, QWidget* parent = nullptr);
  void setOnChange(std::function<void(bool)> onChange) { onChange_ = std::move(onChange); }
  void setChecked(bool checked);
  QCheckBox* box() const { return box_; }

 private:
  std::function<void(bool)> onChange_;
  QCheckBox* box_;
};

// The label above a box of several lines (three unless told); each change
// is passed on whole.
class TextArea : public Scaled<QWidget> {
  Q_OBJECT

 public:
  explicit TextArea(const QString& label, QWidget* parent = nullptr);
  void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }
  void setValue(const QString& value);
  void setPlaceholder(const QString& placeholder);
  void setLines(int lines);
  QPlainTextEdit* box() const { return box_; }

  void applyScale(const UiScale& scale) override;

 private:
  std::function<void(const QString&)> onChange_;
  QPlainTextEdit* box_;
  int lines_ = 3;
  bool setting_ = false;
};

}  // namespace quorrel::ui
