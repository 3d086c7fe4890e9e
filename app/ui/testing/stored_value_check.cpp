#include "app/ui/testing/stored_value_check.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTextDocument>
#include <QWidget>
#include <cmath>

#include "app/base/numbers.h"
#include "app/ui/stored_value.h"

namespace quorrel::ui::testing {
namespace {

QString nameOf(const QWidget* w) {
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (!w->objectName().isEmpty()) return w->objectName();
  return QString::fromLatin1(w->metaObject()->className());
}

QString pathOf(const QWidget* w, const QWidget* root) {
  QStringList names;
  for (const QWidget* at = w; at; at = at->parentWidget()) {
    if (!at->accessibleName().isEmpty() || at == w) names.prepend(nameOf(at));
    if (at == root) break;
  }
  return names.join(QStringLiteral(" > "));
}

// Markup as the plain text a user reads.
QString readable(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}

bool sameNumber(double x, double y) {
  return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
}

// `box`: the text is one a user types, read as every number box reads it
// (a comma there is the decimal mark or nothing); elsewhere a comma groups
// thousands.
bool agree(const QString& shownText, const QString& storedText, bool box) {
  const QString shown = readable(shownText);
  const QString stored = readable(storedText);
  if (shown == stored) return true;
  if (box) {
    const auto x = base::parseTypedNumber(shown.toStdString());
    const auto y = base::parseTypedNumber(stored.toStdString());
    return x && y && sameNumber(*x, *y);
  }
  QString a = shown.trimmed();
  QString b = stored.trimmed();
  a.remove(QLatin1Char(','));
  b.remove(QLatin1Char(','));
  bool okA = false;
  bool okB = false;
  const double x = a.toDouble(&okA);
  const double y = b.toDouble(&okB);
  return okA && okB && sameNumber(x, y);
}

template <class F>
void eachTagged(QWidget* root, F&& f) {
  if (!root || !root->isVisible()) return;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    if (!w->isVisibleTo(root->window()) || !w->isVisible()) continue;
    if (const StoredValueTag* tag = storedValueTag(w)) f(w, *tag);
  }
}

}  // namespace

std::vector<StaleValue> checkStoredValues(QWidget* root, const QWidget* typing) {
  std::vector<StaleValue> out;
  eachTagged(root, [&](QWidget* w, const StoredValueTag& tag) {
    if (w == typing && w->hasFocus()) return;
    const QString shown = shownText(w);
    const QString stored = tag.expected();
    // A button of the kit tells its state by its look or by its text
    // ("Hide" and "Show"): either reading may be the stored one.
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool box = qobject_cast<QLineEdit*>(w) != nullptr;
    if (!agree(shown, stored, box) && !(button && agree(button->text(), stored, false)))
      out.push_back({pathOf(w, root), tag.what(), shown, stored});
  });
  return out;
}

int countStoredValues(QWidget* root) {
  int n = 0;
  eachTagged(root, [&](QWidget*, const StoredValueTag&) { ++n; });
  return n;
}

QStringList describeAll(const QString& state, const std::vector<StaleValue>& stale) {
  QStringList lines;
  for (const StaleValue& s : stale)
    lines << QStringLiteral("%1: %2 (%3) shows \"%4\" while \"%5\" is stored")
                 .arg(state, s.where, s.what, s.shown, s.stored);
  return lines;
}

}  // namespace quorrel::ui::testing
