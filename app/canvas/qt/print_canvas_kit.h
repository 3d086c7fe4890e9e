#pragma once
// The pieces the boxes over the print are built from: the plain and the
// draggable box, a title row, fields that keep the exact value behind a
// rounded one, and the two-size form.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "app/ui/window_manners.h"

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorrel::ui {
class DragToMove;
}

namespace quorrel::canvas {

using ui::kKeepsFocus;

QString qs(const std::string& s);
QString qs(std::string_view s);

// The steady clock in milliseconds: the controller's clock and the
// message's timer run on it.
std::int64_t nowMs();

// A box of tools over the print: white sheet, rule border, soft corners.
// Not a form: a press on the print takes the keys from its buttons.
QFrame* sheet(QWidget* parent, const char* name, int width);

// A box the user can drag out of the way, its title after a grip. It is a
// form: Enter in its boxes is its own, answered or refused there.
ui::DragToMove* floating(QWidget* parent, const char* name, int width, QLabel* title);

QWidget* titleRow(QWidget* parent, QLabel* title);

// A size form's two fields in the warning colour while either is not a
// number above 0 (`bad`), and why the form cannot apply them under them
// (hidden while there is no reason).
void markSizePair(QLineEdit* a, QLineEdit* b, QLabel* problem, bool bad, const QString& why);

// Why a form over the print refuses what is typed, in bold warning colour,
// hidden until there is a reason.
QLabel* problemLabel(QWidget* parent);
// Shows the reason; true when the label changed.
bool showProblem(QLabel* problem, const QString& why);

QLabel* wrapped(const QString& text, QWidget* parent);

// One field of a two-size form: its object name, and the name it is read
// out by, which is also its placeholder.
struct SizePairField {
  const char* object;
  const char* name;
};

// A form of two sizes side by side ("first x second unit Done") over a hint:
// the box, its two fields, its unit and the line that says why what is
// typed cannot be applied (see markSizePair). Enter in either field, or
// Done, runs `enter`.
std::tuple<ui::DragToMove*, QLineEdit*, QLineEdit*, QLabel*, QLabel*> sizePairForm(
    QWidget* parent, const char* name, int width, const char* titleText, SizePairField a, SizePairField b,
    int stretch, const char* hintText, std::function<void()> enter);

}  // namespace quorrel::canvas
