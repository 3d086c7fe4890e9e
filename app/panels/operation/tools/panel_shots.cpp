// Draws the operation panel for a few typical layers to PNG files, offscreen,
// at the base width and a wider one, so its look can be checked by eye; each
// also with the panel shown before the layer and every fold opened.
// Usage: quorrel_panel_shots <output folder>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/panels/operation/operation_bar.h"
#include "app/panels/operation/operation_panel.h"
#include "app/store/store_hub.h"
#include "app/store/store_test_fixture.h"
#include "app/tooling/catalog.h"
#include "app/ui/disclosure.h"
#include "app/ui/theme.h"

using namespace quorrel;

namespace {

// The name becomes part of the file name. build is a plain function pointer, so a lambda used here
// cannot capture.
struct Scene {
  const char* name;
  void (*build)(store::ProjectStore&);
};

records::Feature path(std::vector<records::Point> points) {
  records::Feature f;
  f.page = 1;
  f.points = std::move(points);
  return f;
}

void pocket(store::ProjectStore& s) {
  s.addOperation("pocket");
  // The last point repeats the first to close the rectangle. The operation is added before the
  // feature and the depths; 0.375 at 0.125 a pass makes three passes.
  s.addFeature(path({{100, 100}, {316, 100}, {316, 244}, {100, 244}, {100, 100}}));
  s.updateLayer([](records::Layer& l) {
    l.totalDepth = 0.375;
    l.depthPerPass = 0.125;
  });
}

void drilled(store::ProjectStore& s) {
  // The id must exist in the catalogue, since the result is dereferenced at once.
  s.addOperation("drill", *tooling::findCatalogTool("drill:f16"));
  s.addHolePoints(1, {{100, 100}, {172, 100}, {244, 100}, {100, 172}, {172, 172}, {244, 172}});
  s.updateLayer([](records::Layer& l) {
    l.holeDepth = 1.25;
    l.drillCycle = records::DrillCycle::G83;
  });
}

void tapped(store::ProjectStore& s) {
  s.addTappedHole();
  s.pickTool(*tooling::findCatalogTool("tap:unc1/4-20"));
  s.addHolePoints(1, {{100, 100}, {172, 100}, {244, 100}});
}

// Base for the other lathe scenes, which call it first. The bar reaches from the centerline at y
// 300 out to y 228, and the profile runs between y 250 and y 240, so 12 to 22 page units lie
// between it and the bar's outer edge.
void lathe(store::ProjectStore& s) {
  s.useMachineType(records::MachineType::Lathe);
  s.setCenterline(1, {100, 300}, {400, 300});
  s.addOperation("l-od");
  records::StockBox bar;
  bar.a = {400, 300};
  bar.b = {256, 228};
  s.setLatheStock(bar);
  s.updateLathe([](records::LatheOp& op) {
    op.profile = std::vector<records::Point>{{400, 250}, {340, 250}, {330, 240}, {270, 240}};
  });
}

void latheFinish(store::ProjectStore& s) {
  lathe(s);
  // Read after lathe() has added its layers; the scene shows the last of them.
  const auto setup = store::activeSetup(s.state());
  s.selectLayer((*setup->layers).back()->id);
}

void latheThreadMm(store::ProjectStore& s) {
  lathe(s);
  s.setUnits(records::Units::Mm);
  s.addOperation("l-thread");
  s.updateLathe([](records::LatheOp& op) {
    // The thread runs along y 228, the outer edge of the bar set in lathe().
    op.profile = std::vector<records::Point>{{390, 228}, {318, 228}};
  });
}

void latheGroove(store::ProjectStore& s) {
  lathe(s);
  s.addOperation("l-groove");
  records::StockBox box;
  box.a = {350, 246};
  box.b = {332, 256.8};
  s.setLatheStock(box);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when QApplication is constructed, so this has to come first. A platform
  // already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::applyTheme(app);
  // The folder must already exist, as nothing here creates it.
  const QDir out(argc > 1 ? argv[1] : ".");
  // "face" adds nothing and shows the layer as the fixture leaves it. Eight scenes, two widths and
  // two modes give 32 panel images.
  const Scene scenes[] = {{"face", [](store::ProjectStore&) {}},
                          {"pocket", pocket},
                          {"drilled", drilled},
                          {"tapped", tapped},
                          {"lathe_rough", lathe},
                          {"lathe_finish", latheFinish},
                          {"lathe_thread_mm", latheThreadMm},
                          {"lathe_groove", latheGroove}};
  for (const Scene& scene : scenes) {
    for (int width : {236, 400}) {
      // Shown at once with the layer, and shown first with every fold then
      // opened, as a user who switches layers and opens them sees it.
      for (const bool live : {false, true}) {
        // A new store for each image keeps one scene's edits out of the next. Locals are destroyed
        // in reverse order, so the panel goes before the hub and the hub before the store.
        store::testing::StoreFixture fixture;
        fixture.openCalibratedPrint();
        store::StoreHub hub(fixture.s(), fixture.materials);
        if (!live) scene.build(fixture.s());
        panels::operation::OperationPanel panel(hub);
        panel.resize(width, width == 236 ? 1500 : 2500);
        panel.show();
        // Showing and laying out can post further events, so the queue is run several times before
        // the grab.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        if (live) {
          scene.build(fixture.s());
          // Opening a fold can reveal others inside it, so the search is repeated and reaches
          // three levels. The isOpen() test keeps a later round from closing what an earlier one
          // opened.
          for (int round = 0; round < 3; ++round) {
            for (ui::FoldingBlock* fold : panel.findChildren<ui::FoldingBlock*>()) {
              if (fold->isVisible() && !fold->isOpen()) fold->header()->click();
            }
          }
          for (int i = 0; i < 5; ++i) QApplication::processEvents();
        }
        // Grab the whole content, not only the viewport.
        QWidget* content = panel.content();
        // For example panel_pocket_400_open.png.
        content->grab().save(
            out.filePath(QString("panel_%1_%2%3.png").arg(scene.name).arg(width).arg(live ? "_open" : "")));
      }
    }
  }
  {
    store::testing::StoreFixture fixture;
    fixture.openCalibratedPrint();
    store::StoreHub hub(fixture.s(), fixture.materials);
    panels::operation::OperationBar bar(hub);
    bar.resize(900, 40);
    bar.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    bar.grab().save(out.filePath("operation_bar.png"));
    bar.button(std::string(panels::operation::kTappedHoleKind))->click();
    if (panels::operation::ToolSizePicker* picker = bar.picker()) {
      picker->searchBox()->setText("1/4");
      // setText() does not emit textEdited, which Qt keeps for typing, so it is emitted by hand to
      // reach what listens for it.
      emit picker->searchBox()->textEdited("1/4");
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      picker->grab().save(out.filePath("tool_size_picker.png"));
    }
  }
  return 0;
}
