#pragma once
// A value widget says which stored value it shows: `what` names the record
// and field ("layer.depth", "quote.terms"), and `expected` gives the text the
// widget must show for what is stored now. `expected` reads the store anew on
// every call (never the widget, never a copy the view keeps), so a check can
// compare the two after any change and catch a view that kept an old value.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace quorrel::ui {

class StoredValueTag : public QObject {
  Q_OBJECT

 public:
  StoredValueTag(QWidget* widget, QString what, std::function<QString()> expected);
  const QString& what() const { return what_; }
  QString expected() const { return expected_ ? expected_() : QString(); }

 private:
  QString what_;
  std::function<QString()> expected_;
};

// Tags `w` (a later call replaces the tag).
void showsStored(QWidget* w, const QString& what, std::function<QString()> expected);

// The tag of `w`, or null.
const StoredValueTag* storedValueTag(const QWidget* w);

// The text a user reads in a value widget: a box's text (its placeholder
// does not count), a drop-down's current text, "checked" or "unchecked" for a
// check box or a toggle button (checkable, or with the kit's pressed look), a
// label's text (rich text as the plain text it shows; an elided label's whole
// text).
QString shownText(const QWidget* w);

}  // namespace quorrel::ui
