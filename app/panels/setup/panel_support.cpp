#include "app/panels/setup/panel_support.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>

#include "app/model/units.h"
#include "app/store/store_hub.h"
#include "app/tooling/materials.h"
#include "app/ui/file_dialogs.h"
#include "app/ui/number_field_model.h"

namespace quorrel::panels::setup {

std::optional<ChosenFile> chooseFileFromDisk(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent, QString(),
                     ui::listableFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                     filter);
  ui::useNameOnlyIcons(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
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

QString lengthText(double inches, records::Units units) {
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, units);
  return qs(ui::formatFieldNumber(inches * len.factor, len.dp));
}

const tooling::MaterialTable& materialsOf(store::StoreHub& hub) {
  static const tooling::MaterialTable builtin;
  const tooling::MaterialTable* table = hub.store().env().materials;
  return table ? *table : builtin;
}

}  // namespace quorrel::panels::setup
