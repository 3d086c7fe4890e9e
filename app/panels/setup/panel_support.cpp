/*
 * Converts stored inches to display text and picks the materials table to read, falling back when
 * the store's environment has none.
 */
#include "app/panels/setup/panel_support.h"

#include <QTextDocument>

#include "app/model/units.h"
#include "app/store/store_hub.h"
#include "app/tooling/materials.h"
#include "app/ui/number_field_model.h"

namespace quorrel::panels::setup {

QString lengthText(double inches, records::Units units) {
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, units);
  return qs(ui::formatFieldNumber(inches * len.factor, len.dp));
}

const tooling::MaterialTable& materialsOf(store::StoreHub& hub) {
  // Static because the function returns a reference: the fallback must outlive the call, and hubs
  // without a table share it.
  static const tooling::MaterialTable builtin;
  const tooling::MaterialTable* table = hub.store().env().materials;
  return table ? *table : builtin;
}

}  // namespace quorrel::panels::setup
