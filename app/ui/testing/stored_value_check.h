#pragma once
// A look over a shown window for values that are not what is stored: every
// visible widget tagged with `showsStored` must show the text its tag expects.
// Numbers compare as numbers ("2" and "2.0" agree). A box the user is typing
// in may be passed as `typing`: it is exempt until its focus leaves.

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace quorrel::ui::testing {

struct StaleValue {
  QString where;  // the widget, by the accessible names on its way down
  QString what;   // the record and field it says it shows
  QString shown;
  QString stored;
};

// Every visible tagged widget under `root` (root included) that shows
// something else than its tag expects, in the order met.
std::vector<StaleValue> checkStoredValues(QWidget* root, const QWidget* typing = nullptr);

// How many visible tagged widgets `checkStoredValues` would look at.
int countStoredValues(QWidget* root);

QStringList describeAll(const QString& state, const std::vector<StaleValue>& stale);

}  // namespace quorrel::ui::testing
