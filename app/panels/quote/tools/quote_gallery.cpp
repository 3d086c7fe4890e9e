// Draws the quote tab before and after the review, the review dialog and
// the document preview to PNG files for a look by eye:
//   quorrel_quote_gallery <output folder>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include "app/panels/quote/pdf_preview.h"
#include "app/panels/quote/preview_renderer.h"
#include "app/panels/quote/quote_panel.h"
#include "app/panels/quote/review_dialog.h"
#include "app/print/pdf/print_reader.h"
#include "app/quote/quote_queries.h"
#include "app/quote/testing/projects.h"
#include "app/ui/host_bridge.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace {

using namespace quorrel;

// A host whose window calls do nothing, so the panel can run in a bare QWidget.
class NoHost : public ui::HostBridge {
 public:
  // Reports success without writing anything, so a caller goes on as after a real save.
  ui::SaveResult saveFile(const std::string&, const std::vector<std::uint8_t>&) override {
    return ui::SaveResult::Saved;
  }
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void destroy() override {}
  void startDragging() override {}
  void setCloseGuard(std::function<bool()>) override {}
};

// Pending events run first, so that layout and repaints caused by the last store change are in the
// picture. The file is named `name` plus ".png" inside `dir`.
void snap(QWidget* w, const QString& dir, const QString& name) {
  QApplication::processEvents();
  w->grab().save(dir + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::applyTheme(app);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // Creates missing parent folders too. QPixmap::save does not create folders, so this has to come
  // before the first snap.
  QDir().mkpath(dir);

  ui::testing::StoreHubFixture f;
  using namespace quote::testing;
  // A second layer in the first setup, so the pictures show a setup with more than one operation.
  records::Layer spot = layerWith("l2", "Spot drill", records::ToolType::SpotDrill);
  spot.op = "spot";
  spot.holeCount = 4;
  f.s().loadProject(
      projectOf({setupOf("s1", {drillLayer("l1", 4), spot}), setupOf("s2", {drillLayer("l3", 2)})}), false);
  f.s().setPdf("bracket rev C.pdf", 1, true);
  f.s().setQuote([](records::QuoteSettings& q) {
    // The & and the angle brackets would show up wrongly in a view that read the name as markup.
    q.customer = "Acme Tool & Die <East>";
    q.partNo = "AB-100";
    q.materialCost = 12.5;
    q.toolingCost = 400;
    q.toolingSeparate = true;
  });

  // These locals are declared before the window, so they are destroyed after it and its children,
  // which hold pointers to them.
  quote::QuoteQueries queries(f.s());
  print::PrintReader reader;
  panels::quote::ReaderPreviewRenderer renderer(reader);
  NoHost host;
  QWidget window;
  window.resize(1400, 860);
  auto* col = new QVBoxLayout(&window);
  col->setContentsMargins(0, 0, 0, 0);
  panels::quote::QuotePanelServices services{f.hub.get(), &f.settings, &f.materials,
                                             &queries,    &renderer,   &host};
  auto* panel = new panels::quote::QuotePanel(services, &window);
  col->addWidget(panel);
  auto* review = new panels::quote::ReviewDialog(&window, f.h(), f.settings, f.materials, queries);
  ui::testing::showActive(&window);
  snap(&window, dir, "1-quote-tab-before-review");

  // The dialog is opened through the store's flag and not by a call on the dialog.
  f.s().setReviewOpen(true);
  snap(&window, dir, "2-review-dialog");
  // Storing the signature of the quote as it stands marks this very state as reviewed. It is read
  // after the sample values are set, since it has to match them.
  const std::string sig = queries.quoteReviewStatus().sig;
  f.s().setQuote([&](records::QuoteSettings& q) { q.reviewedSig = sig; });
  snap(&window, dir, "3-review-dialog-ticked");
  f.s().setReviewOpen(false);
  snap(&window, dir, "4-quote-tab-after-review");

  panel->makeDocument(store::ReportKind::Customer);
  // Waits up to 20 seconds for a first page. qWait keeps the event loop running, so the preview
  // can go on working meanwhile.
  QElapsedTimer t;
  t.start();
  while (panel->preview() && panel->preview()->shownPages() == 0 && t.elapsed() < 20000) QTest::qWait(20);
  snap(&window, dir, "5-preview-customer");
  // The customer preview is closed before the shop document is made, so the next wait and picture
  // concern the new one.
  panel->preview()->closePreview();
  panel->makeDocument(store::ReportKind::Shop);
  t.restart();
  while (panel->preview()->shownPages() == 0 && t.elapsed() < 20000) QTest::qWait(20);
  snap(&window, dir, "6-preview-shop");
  // The dialog is also a child of the window. Deleting it here takes it off the parent's list, so
  // the window does not delete it again.
  delete review;
  return 0;
}
