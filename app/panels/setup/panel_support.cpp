#include "app/panels/setup/panel_support.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextDocument>

#include "app/store/store_hub.h"
#include "app/tooling/materials.h"

namespace quorrel::setuppanel {

std::optional<ChosenFile> chooseFileFromDisk(QWidget* parent, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  ChosenFile file;
  file.name = QFileInfo(path).fileName();
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) {
    file.bytes = f.readAll();
  } else {
    file.readable = false;
  }
  return file;
}

const tooling::MaterialTable& materialsOf(model::StoreHub& hub) {
  static const tooling::MaterialTable builtin;
  const tooling::MaterialTable* table = hub.store().env().materials;
  return table ? *table : builtin;
}

}  // namespace quorrel::setuppanel
