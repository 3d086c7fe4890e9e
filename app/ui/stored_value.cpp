/*
 * Ties a widget to its stored value through a tag object kept as the widget's child, and reads
 * back the text the widget shows. The tag needs no table and is destroyed with its widget.
 */
#include "app/ui/stored_value.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <utility>

#include "app/ui/elided_label.h"

namespace quorrel::ui {

StoredValueTag::StoredValueTag(QWidget* widget, QString what, std::function<QString()> expected)
    : QObject(widget), what_(std::move(what)), expected_(std::move(expected)) {}

void showsStored(QWidget* w, const QString& what, std::function<QString()> expected) {
  if (!w) return;
  // Deleted before the new tag exists: on a first tagging, the lookup would otherwise find and
  // delete the new one. Pointers to the old tag dangle from here.
  delete const_cast<StoredValueTag*>(storedValueTag(w));
  new StoredValueTag(w, what, std::move(expected));
}

const StoredValueTag* storedValueTag(const QWidget* w) {
  // Direct children only, or a container would answer with the tag of a widget inside it.
  return w ? w->findChild<StoredValueTag*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString shownText(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->toPlainText();
  if (auto* rich = qobject_cast<const QTextEdit*>(w)) return rich->toPlainText();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
    if (button->isCheckable())
      return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    // A toggle of the kit shows its state by its pressed look.
    const QVariant pressed = button->property("pressed");
    // Set to false still counts as a toggle, "unchecked"; only a button without the property falls
    // through to its caption.
    if (pressed.isValid()) return pressed.toBool() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return button->text();
  }
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    // "<b>4</b> picked" reads as "4 picked", but a label set to plain text keeps its tags.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
      QTextDocument doc;
      doc.setHtml(label->text());
      return doc.toPlainText();
    }
    return label->text();
  }
  // Its whole text, which it cuts short to its width.
  if (auto* elided = qobject_cast<const ElidedLabel*>(w)) return elided->text();
  // Null ends here too, since each cast of it fails.
  return {};
}

}  // namespace quorrel::ui
