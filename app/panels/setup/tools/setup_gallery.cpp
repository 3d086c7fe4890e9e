// Draws the setup panels into PNG files, offscreen, so their look can be
// checked by eye: the left panel on a mill and on a lathe setup, the
// operations table and the library dialog.
// Usage: quorrel_setup_gallery <output folder>
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_dialog.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/panel_testing.h"
#include "app/ui/disclosure.h"
#include "app/ui/host_bridge.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

using namespace quorrel;

namespace {

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void shoot(QWidget* w, const QDir& out, const char* file) {
  w->show();
  settle();
  w->grab().save(out.filePath(file));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::applyTheme(app);
  const QDir out(argc > 1 ? argv[1] : ".");

  // A mill part: a calibrated print with a stock box and three layers.
  ui::testing::StoreHubFixture mill;
  mill.openCalibratedPrint();
  mill.s().addSketch(1, store::testing::boxShape({72, 72}, {360, 216}));
  mill.s().addOperation("drill");
  mill.s().addHolePoints(1, {{100, 100}, {200, 100}, {300, 180}});
  mill.s().addLayer(mill.setup()->id);
  mill.s().renameSetup(mill.setup()->id, "Op 10 <top>");
  mill.s().addSetup(records::MachineType::Mill);
  mill.s().addOperation("drill");
  mill.s().addHolePoints(1, {{120, 150}});
  mill.s().selectLayer(mill.layer(0, 0)->id);
  {
    panels::setup::LeftPanel panel(mill.h());
    panel.resize(260, 1300);
    panel.section(panels::setup::Section::Setup)->setOpen(true);
    panel.section(panels::setup::Section::Ops)->setOpen(true);
    panel.section(panels::setup::Section::Stock)->setOpen(true);
    shoot(&panel, out, "left_panel_mill.png");
    panel.resize(184, 1500);
    shoot(&panel, out, "left_panel_mill_184.png");
    panel.resize(368, 1300);
    shoot(&panel, out, "left_panel_mill_2x.png");
  }
  {
    store::SetupQuotePatch patch;
    patch.cycleAdjustPct = std::optional<double>(120);
    mill.s().patchSetupQuote(mill.setup(1)->id, patch);
    panels::setup::OperationsTable table(mill.h());
    table.resize(1200, 420);
    shoot(&table, out, "operations_table.png");
    table.resize(700, 420);
    table.table()->horizontalScrollBar()->setValue(200);
    shoot(&table, out, "operations_table_narrow.png");
  }

  // A lathe part: centerline and bar stock.
  ui::testing::StoreHubFixture lathe;
  lathe.openCalibratedPrint();
  lathe.s().pickMachineType(records::MachineType::Lathe);
  lathe.s().setCenterline(1, {0, 100}, {400, 100});
  lathe.s().setSpindle(records::Spindle::Main);
  lathe.s().setLatheStock(records::StockBox{{0, 100}, {216, 28}, {}});
  {
    panels::setup::LeftPanel panel(lathe.h());
    panel.resize(260, 1200);
    panel.section(panels::setup::Section::Center)->setOpen(true);
    panel.section(panels::setup::Section::Stock)->setOpen(true);
    shoot(&panel, out, "left_panel_lathe.png");
  }

  // The library dialog over a window.
  {
    QWidget window;
    window.resize(1100, 760);
    panels::setup::testing::FakeHost host;
    host.result = ui::SaveResult::Declined;
    auto* dialog = new panels::setup::LibraryDialog(mill.h(), &host, &window);
    window.show();
    mill.s().setLibraryOpen(true);
    (void)dialog;
    shoot(&window, out, "library_dialog.png");
  }
  return 0;
}
