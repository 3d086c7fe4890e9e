#pragma once
// How the quote views put a stored value into a box. A box the user is
// typing in keeps the typed text; any other box shows what is stored, and
// so does a box with the focus once the value changed under it (an import,
// New, Open, undo, another part), so a keystroke never writes an old value
// back.

#include <QPointer>
#include <QString>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace quorrel::ui {
class LooseNumberEdit;
}

namespace quorrel::panels::quote {

// A number as a cell shows it: its shortest form, empty for none.
QString numberText(std::optional<double> value);
// What a tick shows, as the stored value check reads it.
QString tickText(bool on);

// `overFocus`: show it even while the box has the focus.
void showText(QLineEdit* box, const QString& text, bool overFocus);
void showText(QPlainTextEdit* box, const QString& text, bool overFocus);
void showNumber(ui::LooseNumberEdit* box, std::optional<double> value, bool overFocus);

// Names the box whose keystroke is being stored for as long as it lives, so
// the refresh that the store sets off leaves that box's text alone.
class TypingIn {
 public:
  TypingIn(QPointer<QWidget>& slot, QWidget* box) : slot_(slot), was_(slot) { slot_ = box; }
  ~TypingIn() { slot_ = was_; }
  TypingIn(const TypingIn&) = delete;
  TypingIn& operator=(const TypingIn&) = delete;

 private:
  QPointer<QWidget>& slot_;
  QPointer<QWidget> was_;
};

}  // namespace quorrel::panels::quote
