#pragma once
// Read-only pieces of the panels: the titled section, the readout line,
// notes, warnings and lines of spans.

#include <QFrame>
#include <QLabel>
#include <QString>
#include <optional>

#include "app/ui/scaled_panel.h"
#include "app/ui/span.h"

class QVBoxLayout;

namespace quorrel::ui {

// A label of plain text (never read as markup) with a style role.
QLabel* makeLabel(const QString& text, const char* role = nullptr, QWidget* parent = nullptr);

// The HTML of a line of spans; every span's text is escaped.
QString spansToHtml(const Spans& spans);

// A tooltip holding user text: one that looks like markup is escaped, so a
// name holding "<b>" shows as typed.
QString plainTip(const QString& text);

// A titled block of a side panel: a 12-px semibold heading, the children
// under it, 8 px of space at the sides and 6 px at top and bottom, and a
// rule-coloured line under the block.
class PanelSection : public Scaled<QFrame> {
  Q_OBJECT

 public:
  explicit PanelSection(const QString& title, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QLabel* title() const { return title_; }
  QVBoxLayout* body() const { return body_; }
  void addWidget(QWidget* child);

  void applyScale(const UiScale& scale) override;

 private:
  QLabel* title_;
  QVBoxLayout* outer_;
  QVBoxLayout* body_;
};

// One read-only line: the label at the left; at the right the value in
// 13-px semibold, its unit after a 4-px gap; a warning line under the value
// when there is one.
class Readout : public Scaled<QWidget> {
  Q_OBJECT

 public:
  explicit Readout(const QString& label, QWidget* parent = nullptr);
  void setValue(const QString& value);
  void setUnit(const QString& unit);
  void setWarn(const std::optional<QString>& warn);
  QLabel* valueLabel() const { return value_; }
  QLabel* unitLabel() const { return unit_; }
  QLabel* warnLabel() const { return warn_; }

  void applyScale(const UiScale& scale) override;

 private:
  QLabel* label_;
  QLabel* value_;
  QLabel* unit_;
  QLabel* warn_;
  QWidget* valueRow_;
};

// Plain text that wraps at its blanks only ("$/hr" and "min:sec" stay
// whole), measured in the font it is drawn in.
class SpaceWrapLabel : public QLabel {
  Q_OBJECT
 public:
  explicit SpaceWrapLabel(const QString& text = {}, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
};

// 11-px soft text that wraps.
class NoteLabel : public QLabel {
  Q_OBJECT
 public:
  explicit NoteLabel(const QString& text = {}, QWidget* parent = nullptr);
};

// 11-px text in the warn colour that wraps.
class WarnLabel : public QLabel {
  Q_OBJECT
 public:
  explicit WarnLabel(const QString& text = {}, QWidget* parent = nullptr);
};

// A line of bold or coloured spans.
class RichLine : public QLabel {
  Q_OBJECT
 public:
  explicit RichLine(QWidget* parent = nullptr);
  void setSpans(const Spans& spans);
  const Spans& spans() const { return spans_; }

 private:
  Spans spans_;
};

}  // namespace quorrel::ui
