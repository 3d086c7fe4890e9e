#pragma once
// A look over a shown window for what a user would see as broken layout:
// a text that needs more width than its widget gives it, a widget shorter or
// narrower than its minimum size hint, a child pushed out of its parent, and two
// siblings of one layout drawn over each other. A widget that cuts its text
// on purpose passes when it draws the cut (an elided label, a drop-down, a
// tab or a cell that elides, a box whose text scrolls) and its tooltip is the
// whole text; a plain label and a header section clip, so theirs must fit.
//
// It walks every visible label, button, box, drop-down, tab, header section
// and table cell under a root and names each fault by the widget's accessible
// name (or text) with the pixels it is short.

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace quorrel::ui::testing {

struct LayoutFault {
  enum class Kind {
    TextCut,        // the text is wider than the room for it
    TooShort,       // the widget is lower than its minimum size hint
    TooNarrow,      // the widget is narrower than its minimum size hint
    OutsideParent,  // the widget reaches past its parent's edge
    Overlap,        // two siblings of one layout cover each other
  };
  Kind kind;
  QString where;  // the widget, by the accessible names on its way down
  int shortfall;  // pixels
  QString detail;
};

QString describe(const LayoutFault& fault);

// Every fault under `root` (root included), each widget once, in the order
// met. Hidden widgets and their children are skipped.
std::vector<LayoutFault> checkLayout(QWidget* root);

// Every text under `root` cut short with an ellipsis, on purpose or not, as
// a fault: for a view made to show each of its texts whole at its own
// width (a side panel at its first width), where a cut means the view is
// laid out too tight.
std::vector<LayoutFault> checkNothingCut(QWidget* root);

// The faults as lines, each prefixed with `state`; empty when none.
QStringList describeAll(const QString& state, const std::vector<LayoutFault>& faults);

}  // namespace quorrel::ui::testing
