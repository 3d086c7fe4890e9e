#pragma once
// Small pieces the setup panels' widgets share: text conversion and the one
// file choice of a DXF or library import, which tests replace.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/records/records.h"
#include "app/ui/readouts.h"

class QWidget;

namespace quorrel::store {
class StoreHub;
}
namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::panels::setup {

inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string us(const QString& text) { return text.toStdString(); }

using ui::plainTip;

// A length in inches as a number box shows it in the display unit.
QString lengthText(double inches, records::Units units);

struct ChosenFile {
  QString name;  // the file name without its folder
  // The file's bytes; when they are borrowed (a drawing of tens of
  // megabytes is not copied), `owner` holds them while the file lives.
  QByteArray bytes;
  bool readable = true;
  std::shared_ptr<const void> owner = nullptr;
  // Why it was refused unread (no plain file, or too large for its kind),
  // to show in place of the import's own words; empty otherwise.
  std::string refusal = {};
};

// The chosen file's text, read in place; empty when it could not be read.
inline std::string_view textOf(const ChosenFile& file) {
  if (!file.readable) return {};
  return {file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())};
}

// Asks for one file under a chooser with one filter ("Library file
// (*.json)") and reads it as its kind is read; nothing when cancelled.
using FileChoice = std::function<std::optional<ChosenFile>(QWidget* parent, const QString& filter)>;

// The store's working materials table; the built-in one for a store without.
const tooling::MaterialTable& materialsOf(store::StoreHub& hub);

}  // namespace quorrel::panels::setup
