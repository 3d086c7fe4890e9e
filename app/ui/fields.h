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
#include <string>
#include <utility>
#include <vector>

#include "app/model/record_json.h"
#include "app/model/units.h"
#include "app/ui/number_field_model.h"
#include "app/ui/readouts.h"
#include "app/ui/scaled_panel.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace quorrel::ui {

class LooseNumberEdit;

// Where a box's edit meets the project. The program installs its store's;
// without one (or where the box edits no project) the box holds its start
// value through its change function.
class EditRuns {
 public:
  virtual ~EditRuns() = default;
  // An edit begins (its first key).
  virtual void begin() {}
  // The edit's text stands for no number: the project is put back as it was
  // when the edit began, taking the undo steps its keys made with it, and
  // the edit goes on. True when the project was put back.
  virtual bool holdStart() { return false; }
  // The edit ends.
  virtual void end() {}
  // Around the edited box's own changes (its change function).
  virtual void ownChange(bool /*on*/) {}
  // Why the box's last own change was refused where it was to be kept (the
  // store's door refuses a number that is not finite and a point off the
  // page); empty when it was not.
  virtual std::string refused() { return {}; }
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

// The rules every number box keeps, kit or loose, on the one edit model: a
// box is made with the range the file reader keeps for the value it edits;
// each key reports what the text stands for at once, and while the text is
// refused or unfinished the box holds the value it had when the edit began
// (the project put back through the installed edit runs), so nothing reads
// a prefix of the text. The edit ends when the focus leaves (Enter leaves
// too), and the box then shows its value.
class NumberBox {
 public:
  using OnChange = std::function<void(std::optional<double>)>;

  NumberBox(const NumberBox&) = delete;
  NumberBox& operator=(const NumberBox&) = delete;

  void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }
  // The range the box was made with: the file reader's for the value it
  // edits, in internal units.
  const base::NumberRange& range() const { return model_.range(); }
  // The numbers it takes now, in the units it shows.
  base::NumberRange taken() const { return model_.taken(); }
  // Its own floor and ceiling within the range, in internal units: a box
  // takes no negative unless its floor is set below 0.
  void setFloor(double lo, bool above = false) { model_.setFloor(lo, above); }
  void setCeiling(double hi, bool below = false) { model_.setCeiling(hi, below); }
  std::optional<double> value() const { return value_; }
  // Whether the text stands for a value (a number taken, or a blank that
  // stands for one), and why not when it does not.
  bool stands() const { return model_.stands(); }
  std::string whyNot() const;
  // Ends the edit going on, as the focus leaving does.
  void endEdit();
  // The box the keys are typing in, taken from a key event's target or the
  // widget with the focus: the box of the field, or the loose box itself.
  virtual QLineEdit* lineEdit() const = 0;

 protected:
  NumberBox(const base::NumberRange& range, const NumberFieldOptions& options);
  virtual ~NumberBox();

  void edited(const QString& text);
  virtual void showText(const std::string& text) = 0;
  virtual void showRefusal(const QString& reason) = 0;

  NumberFieldModel model_;
  std::optional<double> value_;
  OnChange onChange_;

 private:
  void report(std::optional<double> value);
  void hold(std::optional<double> start);
};

// Ends the edit of the box that is being typed in, as Enter does (the keys
// leave it), before the quote is taken: a save, a document, a part switch.
void endOpenEdit();

// One row: the label at the left in soft ink, a 64-px box with the number
// right-aligned, and a 36-px slot with the unit. The box shows an internal
// (inch-based) value times the factor and reports each keystroke in
// internal units; there is no commit step. It takes any text: a refused
// one holds the value the edit began with and a line under the row says
// why. What is typed stays only while the box has the focus: once the
// focus leaves (Enter leaves it too), the box shows the value it was last
// given, so a refused or emptied entry never stands in for what is stored.
class NumberField : public Scaled<QWidget>, public NumberBox {
  Q_OBJECT

 public:
  using OnChange = NumberBox::OnChange;

  NumberField(const QString& label, const base::NumberRange& range, QWidget* parent = nullptr);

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
  // The range a shop can meet, the one the file reader holds (in internal
  // units); a number past it is refused with the reason.
  void setRange(const base::NumberRange& range) { model_.setRange(range); }
  void setAllowBlank(bool allow);
  // What an empty box stands for when blanks are not allowed; it is shown
  // as the placeholder unless one is set.
  void setBlankValue(std::optional<double> value);
  void setPlaceholder(const QString& placeholder);

  QLineEdit* box() const { return box_; }
  QLineEdit* lineEdit() const override { return box_; }
  QLabel* label() const { return label_; }
  QLabel* unitLabel() const { return unit_; }
  RefusalNote* refusalNote() const { return note_; }

  void applyScale(const UiScale& scale) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showText(const std::string& text) override;
  void showRefusal(const QString& reason) override;

 private:
  void rewrite(std::optional<double> value, double factor);
  void showValue();
  void updatePlaceholder();

  QString record_;
  bool shown_ = false;  // the first value sets the text whole
  QString placeholder_;
  QLabel* label_;
  QLineEdit* box_;
  QLabel* unit_;
  RefusalNote* note_;
};

// The number boxes of the quote, review and library tables and of the
// dialogs: the typed text stays while the box has the focus, each keystroke
// reports, and the stored value shows again when the focus leaves. A refused
// text holds the value the edit began with and says why through
// `refusalChanged`, for a RefusalNote beside the box.
class LooseNumberEdit : public Scaled<QLineEdit>, public NumberBox {
  Q_OBJECT

 public:
  using OnChange = NumberBox::OnChange;

  // `range`: what the file reader keeps of the value it edits. `nullable`:
  // an empty box reports null (else it holds the value it began with).
  // `decimals`: the shown value is rounded first. `baseWidth`: the box's
  // width before scaling.
  LooseNumberEdit(const base::NumberRange& range, bool nullable, std::optional<int> decimals, int baseWidth,
                  QWidget* parent = nullptr);

  // Shown = stored x factor, with these decimals (none: the shortest form).
  void setDisplay(double factor, std::optional<int> decimals);
  // The stored value; what is typed stays while the box has the focus,
  // unless `overTyping`.
  void setValue(std::optional<double> value, bool overTyping = false);
  // Why the typed text is refused; empty when it is not.
  const QString& refusal() const { return refusal_; }
  // The attention ring of an open quote gap.
  void setAttention(bool on);
  QLineEdit* lineEdit() const override { return const_cast<LooseNumberEdit*>(this); }

  void applyScale(const UiScale& scale) override;

 signals:
  void refusalChanged(const QString& reason);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showText(const std::string& text) override;
  void showRefusal(const QString& reason) override;

 private:
  void showStored();

  int baseWidth_;
  QString refusal_;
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
