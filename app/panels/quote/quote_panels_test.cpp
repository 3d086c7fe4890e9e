// The quote tab, the review and the preview, driven as a user would by
// accessible name, with the store as the witness.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "app/base/text.h"
#include "app/model/library_file.h"
#include "app/model/settings.h"
#include "app/panels/quote/pdf_preview.h"
#include "app/panels/quote/preview_renderer.h"
#include "app/panels/quote/quote_panel.h"
#include "app/panels/quote/review_dialog.h"
#include "app/print/pdf/pdf_reader.h"
#include "app/quote/documents.h"
#include "app/quote/quote_queries.h"
#include "app/quote/testing/projects.h"
#include "app/ui/fields.h"
#include "app/ui/focus_ring.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/testing/stored_value_check.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::panels::quote {
namespace {

using ui::testing::findByAccessibleName;
using ui::testing::typeInto;

// Answers with what the test tells it, when the test says so.
class FakeRenderer : public PreviewRenderer {
 public:
  quint64 start(print::Blob bytes, Done done) override {
    started.push_back(bytes);
    pending[++last] = std::move(done);
    return last;
  }
  void cancel(quint64 job) override {
    pending.erase(job);
    ++cancelled;
  }
  void finish(PreviewPages pages) {
    if (pending.empty()) return;
    auto done = std::move(pending.begin()->second);
    pending.erase(pending.begin());
    done(std::move(pages));
  }
  std::map<quint64, Done> pending;
  std::vector<print::Blob> started;
  quint64 last = 0;
  int cancelled = 0;
};

class FakeHost : public ui::HostBridge {
 public:
  ui::SaveResult saveFile(const std::string& name, const std::vector<std::uint8_t>& bytes) override {
    names.push_back(name);
    saved.push_back(bytes);
    ui::SaveResult r = answers.empty() ? ui::SaveResult::Saved : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return r;
  }
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void destroy() override {}
  void startDragging() override {}
  void setCloseGuard(std::function<bool()>) override {}
  std::vector<ui::SaveResult> answers;
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> saved;
};

QImage pageImage(QRgb colour) {
  QImage image(40, 52, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class QuotePanels : public ::testing::Test, public ui::testing::StoreHubFixture {
 protected:
  QuotePanels() : queries(s()) {
    window.resize(1280, 800);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    QuotePanelServices services{hub.get(), &settings, &materials, &queries, &renderer, &host};
    panel = new QuotePanel(services, &window);
    col->addWidget(panel);
    review = new ReviewDialog(&window, h(), settings, materials, queries);
  }

  // One timed drill setup with a rate.
  void loadTimed(std::optional<double> rate = 60.0) {
    using namespace quorrel::quote::testing;
    s().loadProject(projectOf({setupOf("s1", {drillLayer("l1", 4)}, rate)}), false);
  }
  void confirm() {
    const std::string sig = queries.quoteReviewStatus().sig;
    s().setQuote([&](records::QuoteSettings& q) { q.reviewedSig = sig; });
  }
  template <class T = QWidget>
  T* find(const QString& name) {
    T* w = findByAccessibleName<T>(&window, name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
  // The Enter walk moves the focus after a short delay; a loaded machine may
  // take longer than the delay to get there.
  static bool focusReaches(QWidget* w) {
    return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 5000);
  }
  // Scrolled into view as a user would, then clicked.
  static void clickShown(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
    }
    QApplication::processEvents();
    ui::testing::clickThrough(w);
  }
  // What the check finds stale, with the widget with the focus included.
  static std::string staleIn(QWidget* root, const QString& state) {
    return ui::testing::describeAll(state, ui::testing::checkStoredValues(root)).join("\n").toStdString();
  }
  // A timed project with its own quote.
  static records::Project quoted(const std::string& customer, const std::string& partNo,
                                 double materialCost) {
    using namespace quorrel::quote::testing;
    records::Project p = projectOf({setupOf("s1", {drillLayer("l1", 4)}, std::nullopt)});
    records::QuoteSettings q = records::defaultQuoteSettings();
    q.customer = customer;
    q.partNo = partNo;
    q.materialCost = materialCost;
    q.shipping = "Customer pickup";
    q.lots = {5, 50};
    p.quote = records::makeRef(std::move(q));
    return p;
  }

  // The services outlive the window whose views use them.
  quorrel::quote::QuoteQueries queries;
  FakeRenderer renderer;
  FakeHost host;
  QWidget window;
  QuotePanel* panel = nullptr;
  ReviewDialog* review = nullptr;
};

// A quote of hundreds of checks makes the widgets of the lines in view only
// and keeps them through an edit elsewhere; a link goes to its layer.
TEST_F(QuotePanels, ALongCheckListMakesTheLinesInViewAndItsLinksGoToTheirLayers) {
  using namespace quorrel::quote::testing;
  std::vector<records::Layer> layers;
  for (int i = 0; i < 300; ++i) layers.push_back(drillLayer("l" + std::to_string(i), 0));  // no holes picked
  s().loadProject(projectOf({setupOf("s1", layers)}), false);
  s().setBottomTab(store::BottomTab::Quote);
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto links = [&] {
    std::vector<QPushButton*> out;
    for (QPushButton* b : panel->findChildren<QPushButton*>()) {
      if (b->toolTip() == "Go to this operation" && b->isVisibleTo(panel)) out.push_back(b);
    }
    return out;
  };
  const auto shown = links();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), 60u);
  typeInto(find<QLineEdit>("Customer"), "Bolt Works");
  EXPECT_EQ(links(), shown);

  QPushButton* link = shown.back();
  const std::string name = link->text().toStdString();
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(name, store::activeLayer(st())->name + " has no holes picked.");
  EXPECT_EQ(st().bottomTab, store::BottomTab::Ops);
}

TEST_F(QuotePanels, BeforeTheReviewPricesHideAndARequestOpensTheReview) {
  loadTimed();
  ASSERT_TRUE(ui::testing::showActive(&window));
  EXPECT_TRUE(find<QPushButton>("Review quote")->isVisible());
  EXPECT_FALSE(find<QPushButton>("Preview customer PDF")->isVisible());
  s().requestReport(store::ReportKind::Customer);
  // Taken on a later turn of the loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !st().reportRequest && st().reviewOpen; }, 10000));
  EXPECT_FALSE(st().reportRequest);
  EXPECT_TRUE(st().reviewOpen);
  EXPECT_TRUE(review->isOpen());
  EXPECT_TRUE(renderer.started.empty());

  // Confirmed, the same request makes the document; a timing change hides it again.
  s().setReviewOpen(false);
  confirm();
  EXPECT_TRUE(find<QPushButton>("Preview customer PDF")->isVisible());
  s().requestReport(store::ReportKind::Shop);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !renderer.started.empty() && panel->preview(); }, 10000));
  ASSERT_EQ(renderer.started.size(), 1u);
  ASSERT_TRUE(panel->preview());
  EXPECT_EQ(panel->preview()->filename(), "quote_shop_copy.pdf");
  panel->preview()->closePreview();
  s().patchLayer("l1", [](records::Layer& l) { l.holeCount = 9; });
  EXPECT_FALSE(find<QPushButton>("Preview customer PDF")->isVisible());
  EXPECT_TRUE(find<QPushButton>("Review quote")->isVisible());
}

// An operation deleted from elsewhere while its cell in the review has the
// keys: the review's part is made again, and the keys stay on a stop of the
// review, which Tab goes on from, never on the sheet that takes none.
TEST_F(QuotePanels, ACellGoneUnderTheKeysLeavesThemOnAStopOfTheReview) {
  using namespace quorrel::quote::testing;
  s().loadProject(projectOf({setupOf("s1", {drillLayer("l1", 4), drillLayer("l2", 6)})}), false);
  ASSERT_TRUE(ui::testing::showActive(&window));
  s().setReviewOpen(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return review->isOpen(); }, 10000));
  QPointer<QLineEdit> speed = find<QLineEdit>("Drill l2 surface speed");
  ASSERT_TRUE(speed);
  clickShown(speed);
  ASSERT_EQ(QApplication::focusWidget(), speed.data());

  s().deleteLayer("l2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !speed; }, 10000));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  EXPECT_TRUE(review->isAncestorOf(focus)) << focus->accessibleName().toStdString();
  EXPECT_TRUE(ui::takesTab(focus)) << focus->metaObject()->className();
  ui::testing::keyThrough(&window, Qt::Key_Tab);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_TRUE(review->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(QuotePanels, ReadsAtElevenPixelsAndKeepsThePriceHeadingsInView) {
  ui::applyTheme(*qApp);
  loadTimed();
  confirm();
  window.resize(1280, 240);  // a low table: the tab scrolls
  ASSERT_TRUE(ui::testing::showActive(&window));
  QApplication::processEvents();
  EXPECT_EQ(find<QLineEdit>("Customer")->fontInfo().pixelSize(), 11);
  EXPECT_EQ(find<QPushButton>("Preview customer PDF")->fontInfo().pixelSize(), 11);

  // Scrolled down to the prices' last rows, their headings stay in sight:
  // placed on a later turn of the loop.
  auto* scroll = panel->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  const QRect sight(scroll->viewport()->mapTo(&window, QPoint(0, 0)), scroll->viewport()->size());
  const auto headingInSight = [&] {
    for (QLabel* l : panel->findChildren<QLabel*>()) {
      if (!l->isVisible() || !l->text().startsWith("Lot of")) continue;
      if (sight.contains(QRect(l->mapTo(&window, QPoint(0, 0)), l->size()))) return true;
    }
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(headingInSight, 10000));
  QLabel* total = nullptr;
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    if (l->isVisible() && l->text() == "Lot total") total = l;
  }
  ASSERT_TRUE(total);
  EXPECT_TRUE(sight.contains(QRect(total->mapTo(&window, QPoint(0, 0)), total->size())));
}

TEST_F(QuotePanels, EnterWalksTheOpenGapsAndConfirmsTheMaterial) {
  loadTimed();
  s().setQuote([](records::QuoteSettings& q) { q.partNo = "AB-100"; });
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* customer = find<QLineEdit>("Customer");
  typeInto(customer, "Acme");
  // Enter and the next letters at once: they land in the next gap.
  ui::testing::keyThenTypeThrough(customer, Qt::Key_Return, "XYZ");
  EXPECT_EQ(st().quote->customer, "Acme");
  EXPECT_EQ(st().quote->description, "XYZ");
  EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("Description"));

  auto* material = find<QComboBox>("Material");
  material->setFocus();
  QTest::keyClick(material, Qt::Key_Return);
  EXPECT_EQ(st().quote->materialOk, true);

  // The last open gap leads on to the send button.
  s().setQuote([](records::QuoteSettings& q) {
    q.description = "Bracket";
    q.quoteNo = "Q1";
    q.leadTime = "2 weeks";
    q.shipping = "FOB Origin";
    q.materialCost = 4;
  });
  auto* quoteNo = find<QLineEdit>("Quote number");
  quoteNo->setFocus();
  QTest::keyClick(quoteNo, Qt::Key_Return);
  EXPECT_TRUE(focusReaches(find<QPushButton>("Review quote")));
}

TEST_F(QuotePanels, TabMovesOnFromTheNotesAndTheTermsAndNeverTypesATab) {
  using namespace ui::testing;
  ASSERT_TRUE(showActive(&window));
  auto* notes = find<QPlainTextEdit>("Notes on the quote");
  auto* terms = find<QPlainTextEdit>("Terms and conditions, kept for every quote");
  notes->setFocus(Qt::MouseFocusReason);
  typeThrough(notes, "Deburr");
  keyThrough(notes, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), terms);
  typeThrough(terms, "Net 30");
  keyThrough(terms, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), terms);
  keyThrough(terms, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), terms);
  keyThrough(terms, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), notes);
  EXPECT_EQ(notes->toPlainText(), "Deburr");
  EXPECT_EQ(st().quote->notes, "Deburr");
  EXPECT_EQ(terms->toPlainText(), "Net 30");
  EXPECT_EQ(model::loadTerms(settings), "Net 30");
}

TEST_F(QuotePanels, TabFollowsTheDrawnOrderWithTheRateCellsBeforeTheSendButton) {
  using namespace quorrel::quote::testing;
  ASSERT_TRUE(ui::testing::showActive(&window));
  // The stops as drawn, looked up afresh: entering an empty field can fill
  // it, and the check list is drawn again then.
  const auto shown = [this] {
    QList<QWidget*> stops;
    for (QWidget* w : ui::tabStops(panel)) {
      if (w->isVisible() && w->isEnabled()) stops << w;
    }
    return stops;
  };
  struct State {
    const char* name;
    const char* send;
    std::function<void()> make;
  };
  const State states[] = {
      {"before the review", "Review quote", [&] { loadTimed(std::nullopt); }},
      // Rows made again for other setups, a link in the check list, the prices shown.
      {"reviewed", "Preview customer PDF",
       [&] {
         s().loadProject(projectOf({setupOf("s1", {drillLayer("l1", 4), drillLayer("l2", 0)}),
                                    setupOf("s2", {drillLayer("l3", 2)})}),
                         false);
         confirm();
       }},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    state.make();
    QApplication::processEvents();
    const QList<QWidget*> stops = shown();
    auto* rate = find("Setup s1 shop rate per hour");
    auto* send = find(state.send);
    ASSERT_TRUE(stops.contains(rate) && stops.contains(send));
    EXPECT_LT(stops.indexOf(rate), stops.indexOf(send));
    stops.front()->setFocus(Qt::TabFocusReason);
    // Round the panel once; a Tab order that loops back gives up after that.
    int steps = 0;
    for (; steps <= stops.size(); ++steps) {
      const QList<QWidget*> now = shown();
      const qsizetype at = now.indexOf(QApplication::focusWidget());
      ASSERT_GE(at, 0) << steps;
      if (at + 1 == now.size()) break;
      QPointer<QWidget> next = now[at + 1];
      ui::testing::keyThrough(panel, Qt::Key_Tab);
      ASSERT_TRUE(next);
      EXPECT_EQ(QApplication::focusWidget(), next.data())
          << "after " << now[at]->accessibleName().toStdString();
    }
    EXPECT_EQ(steps + 1, stops.size());
  }
}

TEST_F(QuotePanels, LeadTimeFillsOnFocusAndSelectsTheNumber) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* lead = find<QLineEdit>("Lead time");
  lead->setFocus();
  EXPECT_EQ(st().quote->leadTime, "4 weeks after order");
  EXPECT_TRUE(QTest::qWaitFor([&] { return lead->selectedText() == "4"; }, 5000));
  auto* shipping = find<QLineEdit>("Shipping");
  shipping->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shipping->selectedText() == "FOB Origin"; }, 5000));
}

TEST_F(QuotePanels, APickedSuggestionIsStoredAndPrinted) {
  loadTimed();
  confirm();
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* shipping = find<QLineEdit>("Shipping");
  QTest::mouseClick(shipping, Qt::LeftButton);
  // The filled-in term is selected, so typing replaces it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shipping->selectedText() == "FOB Origin"; }, 5000));
  QTest::keyClicks(shipping, "Ex");
  EXPECT_EQ(st().quote->shipping, "Ex");
  QAbstractItemView* list = shipping->completer()->popup();
  ASSERT_TRUE(list->isVisible());
  const QModelIndex first = list->model()->index(0, 0);
  ASSERT_EQ(first.data().toString(), "Ex Works (EXW)");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
  EXPECT_EQ(shipping->text(), "Ex Works (EXW)");
  EXPECT_EQ(st().quote->shipping, "Ex Works (EXW)");

  // Leaving the field and a later store change keep the picked term.
  QTest::mouseClick(find<QLineEdit>("Customer"), Qt::LeftButton);
  s().setQuote([](records::QuoteSettings& q) { q.customer = "Acme"; });
  EXPECT_EQ(shipping->text(), "Ex Works (EXW)");

  confirm();
  panel->makeDocument(store::ReportKind::Customer);
  ASSERT_TRUE(panel->preview());
  QTest::mouseClick(panel->preview()->downloadButton(), Qt::LeftButton);
  ASSERT_EQ(host.saved.size(), 1u);
  print::PdfEngine engine;
  auto opened = engine.open(std::make_shared<const std::vector<std::uint8_t>>(host.saved[0]));
  ASSERT_TRUE(opened.document) << opened.error;
  std::string text;
  for (const auto& t : engine.render(*opened.document, 1).page.text) text += t.str + " ";
  EXPECT_NE(text.find("Ex Works (EXW)"), std::string::npos) << text;
}

TEST_F(QuotePanels, LotsToolingAndTheLabourRate) {
  model::rememberShopRate(settings, model::laborRateKey, 85);
  loadTimed();
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* lots = find<QLineEdit>("Lot sizes");
  const auto before = st().quote->lots;
  typeInto(lots, ",");
  EXPECT_EQ(st().quote->lots, before);
  typeInto(lots, "5, 50");
  EXPECT_EQ(st().quote->lots, (std::vector<double>{5, 50}));

  auto* spread = find<QLineEdit>("Parts to spread tooling over");
  typeInto(spread, "0.4");
  EXPECT_TRUE(st().quote->toolingQty.isNull());
  typeInto(spread, "12");
  EXPECT_EQ(st().quote->toolingQty.get(), 12);

  auto* labor = find<QLineEdit>("Inspection and engineering rate per hour");
  typeInto(labor, "95");
  EXPECT_EQ(st().quote->laborRate, 95);
  typeInto(labor, "");
  EXPECT_EQ(st().quote->laborRate, std::nullopt);
  find<QLineEdit>("Customer")->setFocus();
  EXPECT_EQ(labor->text(), "95");  // the typed rate was remembered

  auto* margin = find<QLineEdit>("Margin percent");
  typeInto(margin, "");
  EXPECT_EQ(st().quote->marginPct, 0);
}

TEST_F(QuotePanels, AnUntimedSetupShowsNotUsedWithoutARing) {
  using namespace quorrel::quote::testing;
  s().loadProject(projectOf({setupOf("s1", {emptyMillLayer("l1")}, std::nullopt)}), false);
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* rate = find<ui::LooseNumberEdit>("Setup s1 shop rate per hour");
  EXPECT_FALSE(rate->property("attention").toBool());
  loadTimed(std::nullopt);
  rate = find<ui::LooseNumberEdit>("Setup s1 shop rate per hour");
  EXPECT_TRUE(rate->property("attention").toBool());
  typeInto(rate, "70");
  EXPECT_EQ((*st().setups)[0]->machine.hourlyRate, 70);
}

TEST_F(QuotePanels, EmptyingARateCellForgetsThatMachineOnly) {
  using namespace quorrel::quote::testing;
  const auto on = [](const char* machine, records::Ref<records::Setup> setup) {
    records::Setup copy = *setup;
    copy.machine.name = machine;
    return records::makeRef(std::move(copy));
  };
  model::rememberShopRate(settings, "VMC", 110);
  model::rememberShopRate(settings, "Lathe 2", 70);
  model::rememberShopRate(settings, model::shopRateKey, 85);
  s().loadProject(projectOf({on("VMC", setupOf("s1", {drillLayer("l1", 4)}, std::nullopt)),
                             on("VMC", setupOf("s2", {drillLayer("l2", 4)}, std::nullopt)),
                             on("Lathe 2", setupOf("s3", {drillLayer("l3", 4)}, std::nullopt))}),
                  false);
  ASSERT_TRUE(ui::testing::showActive(&window));
  auto* first = find<ui::LooseNumberEdit>("Setup s1 shop rate per hour");
  auto* second = find<ui::LooseNumberEdit>("Setup s2 shop rate per hour");
  auto* lathe = find<ui::LooseNumberEdit>("Setup s3 shop rate per hour");
  EXPECT_EQ(second->text(), "110");

  // The other cell of the same machine shows the shop rate at once.
  typeInto(first, "");
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"Lathe 2", 70}, {"shop", 85}}));
  EXPECT_EQ(second->text(), "85");
  EXPECT_EQ(lathe->text(), "70");

  // A typed rate is remembered for the machine and the shop; emptied, only
  // the machine's goes, and no setup is left without a rate.
  typeInto(first, "85");
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"Lathe 2", 70}, {"VMC", 85}, {"shop", 85}}));
  typeInto(first, "");
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"Lathe 2", 70}, {"shop", 85}}));
  QTest::mouseClick(find<QLineEdit>("Customer"), Qt::LeftButton);
  EXPECT_EQ(first->text(), "85");
  for (auto* cell : {first, second, lathe}) EXPECT_FALSE(cell->property("attention").toBool());
  const auto& list = queries.currentQuoteChecklist();
  const auto rate = std::find_if(list.begin(), list.end(),
                                 [](const auto& i) { return i.key == quorrel::quote::GapKey::Rate; });
  ASSERT_NE(rate, list.end());
  EXPECT_TRUE(rate->done);
}

TEST_F(QuotePanels, BothDocumentsSaveAndReadBackWithTheirPrices) {
  loadTimed();
  s().setQuote([](records::QuoteSettings& q) {
    q.quoteNo = "Q 12/7";
    q.shopDollars = true;
  });
  confirm();
  ASSERT_TRUE(ui::testing::showActive(&window));
  for (auto kind : {store::ReportKind::Customer, store::ReportKind::Shop}) {
    panel->makeDocument(kind);
    ASSERT_TRUE(panel->preview());
    QTest::mouseClick(panel->preview()->downloadButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->preview()->savedLabel()->isVisible());
    panel->preview()->closePreview();
  }
  ASSERT_EQ(host.names, (std::vector<std::string>{"Q_12_7_quote.pdf", "Q_12_7_shop_copy.pdf"}));
  const std::string price =
      base::formatDollars(quorrel::quote::buildQuoteRows(*st().setups, *hub->setupTimings(), *st().quote, {})
                              .lots.front()
                              .priceEach);
  print::PdfEngine engine;
  for (const auto& bytes : host.saved) {
    auto opened = engine.open(std::make_shared<const std::vector<std::uint8_t>>(bytes));
    ASSERT_TRUE(opened.document) << opened.error;
    EXPECT_GE(opened.document->pageCount(), 1);
    std::string text;
    for (int p = 1; p <= opened.document->pageCount(); ++p) {
      auto page = engine.render(*opened.document, p);
      for (const auto& t : page.page.text) text += t.str + " ";
    }
    EXPECT_NE(text.find(price), std::string::npos) << price;
  }
}

// A document that cannot be made says why under the quote that made it;
// another part, a quote opened or a new one brings a quote it is not of.
TEST_F(QuotePanels, ADocumentsErrorGoesWithItsPart) {
  loadTimed();
  s().setQuote([](records::QuoteSettings& q) {
    q.materialCost = 1e308;
    q.materialMarkupPct = 100;
  });
  confirm();
  ASSERT_TRUE(ui::testing::showActive(&window));
  panel->makeDocument(store::ReportKind::Customer);
  ASSERT_TRUE(panel->errorLabel()->isVisible());
  EXPECT_EQ(panel->errorLabel()->text().toStdString(),
            std::string("The PDF could not be made. ") + quorrel::quote::kPriceNotShownReason);
  // A change within the part keeps it.
  s().setQuote([](records::QuoteSettings& q) { q.customer = "Acme"; });
  EXPECT_TRUE(panel->errorLabel()->isVisible());
  records::Part other;
  other.id = "part-other";
  other.project = records::makeRef(quoted("Acme", "B-2", 1));
  s().setParts({other}, other.id);
  EXPECT_FALSE(panel->errorLabel()->isVisible());
}

// Every value box, drop-down and tick of the tab says what it shows, and
// after a change that did not come from typing in it shows what is stored,
// also while it has the focus; a box being typed in keeps the typed text
// until the focus leaves.
TEST_F(QuotePanels, EveryFieldShowsWhatIsStoredAfterAChangeFromElsewhereTheFocusedOneIncluded) {
  using namespace ui::testing;
  model::saveCompanyName(settings, "Old Co");
  model::saveTerms(settings, "Net 30.");
  ASSERT_TRUE(showActive(&window));
  const auto other = [] {
    records::Part part;
    part.id = "p2";
    part.project = records::makeRef(quoted("Zenith", "Z-9", 9));
    return part;
  };
  struct Change {
    const char* name;
    const char* focus;
    const char* shows;             // in the focused field after the change
    std::function<void()> before;  // after the quote is loaded, before the focus
    std::function<void()> act;
  };
  const Change changes[] = {
      {"a library imported",
       "Terms and conditions, kept for every quote",
       "Net 45.",
       {},
       [&] {
         model::LibraryFile library;
         library.company = "Bolt Works";
         library.terms = "Net 45.";
         library.rates = {{"shop", 77}};
         s().importLibrary(library);
       }},
      {"New", "Shipping", "", {}, [&] { s().newQuote(); }},
      {"Open", "Customer", "Zenith", {}, [&] { s().loadProject(quoted("Zenith", "Z-9", 9), false); }},
      {"undo", "Material cost per part", "4",
       [&] { s().setQuote([](records::QuoteSettings& q) { q.materialCost = 7; }); }, [&] { s().undo(); }},
      {"another part", "Part number", "Z-9",
       [&] {
         auto parts = *st().parts;
         parts.push_back(other());
         s().setParts(parts, st().activePartId);
       },
       [&] {
         s().stashPart(nullptr, std::nullopt);
         s().setParts(*st().parts, "p2");
         s().loadProject(*other().project, false);
       }},
      {"units switched", "Lot sizes", "5, 50", {}, [&] { s().setUnits(records::Units::Mm); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    s().loadProject(quoted("Acme", "A-1", 4), false);
    if (c.before) c.before();
    QWidget* field = find(c.focus);
    clickShown(field);
    ASSERT_EQ(QApplication::focusWidget(), field);
    c.act();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ui::shownText(field).toStdString(), c.shows);
    EXPECT_EQ(staleIn(&window, c.name), "");
  }

  // A row made again under the keyboard hands the focus to its successor.
  s().loadProject(quoted("Acme", "A-1", 4), false);
  clickShown(find("Setup s1 shop rate per hour"));
  s().newQuote();
  QApplication::processEvents();  // the new row shows on the next turn
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  EXPECT_TRUE(focus->accessibleName().endsWith(" shop rate per hour"))
      << focus->accessibleName().toStdString();
  EXPECT_TRUE(panel->isAncestorOf(focus));

  // Every value widget of the tab is looked at.
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    const bool value = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                       qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w);
    if (value && w->isVisible()) {
      EXPECT_TRUE(ui::storedValueTag(w)) << w->accessibleName().toStdString();
    }
  }

  // Typed text stays while it is typed, the number it reads as is stored.
  auto* cost = find<QLineEdit>("Material cost per part");
  clickShown(cost);
  keyThrough(cost, Qt::Key_A, Qt::ControlModifier);
  typeThrough(cost, "3.");
  EXPECT_EQ(cost->text(), "3.");
  EXPECT_EQ(st().quote->materialCost, 3);
  EXPECT_TRUE(checkStoredValues(&window, cost).empty());
  keyThrough(cost, Qt::Key_Tab);
  EXPECT_EQ(cost->text(), "3");
}

// The saved terms in the box are the imported ones, so a key typed there
// adds to them rather than writing the old terms back.
TEST_F(QuotePanels, TermsTypedAfterAnImportAddToTheImportedTerms) {
  using namespace ui::testing;
  model::saveTerms(settings, "Net 30.");
  s().newQuote();
  ASSERT_TRUE(showActive(&window));
  model::LibraryFile library;
  library.terms = "Net 45.";
  library.company = "Bolt Works";
  s().importLibrary(library);
  auto* terms = find<QPlainTextEdit>("Terms and conditions, kept for every quote");
  EXPECT_EQ(terms->toPlainText(), "Net 45.");
  EXPECT_EQ(find<QLineEdit>("Company")->text(), "Bolt Works");
  clickShown(terms);
  keyThrough(terms, Qt::Key_End, Qt::ControlModifier);
  typeThrough(terms, ".");
  EXPECT_EQ(model::loadTerms(settings), "Net 45..");
}

// The shipping suggestions open and move with the arrow keys; Down in an
// empty box offers the whole list.
TEST_F(QuotePanels, TheShippingSuggestionsTakeDownAndUp) {
  using namespace ui::testing;
  ASSERT_TRUE(showActive(&window));
  auto* shipping = find<QLineEdit>("Shipping");
  clickShown(shipping);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shipping->selectedText() == "FOB Origin"; }, 5000));
  keyThrough(shipping, Qt::Key_Backspace);
  ASSERT_EQ(shipping->text(), "");
  EXPECT_EQ(st().quote->shipping, "");
  QAbstractItemView* list = shipping->completer()->popup();
  keyThrough(shipping, Qt::Key_Down);
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->model()->rowCount(), 6);
  keyThrough(shipping, Qt::Key_Down);
  keyThrough(shipping, Qt::Key_Down);
  EXPECT_EQ(shipping->text(), "FOB Destination");
  keyThrough(shipping, Qt::Key_Up);
  EXPECT_EQ(shipping->text(), "FOB Origin");
  EXPECT_EQ(st().quote->shipping, "FOB Origin");
  keyThrough(shipping, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(st().quote->shipping, "FOB Origin");
  // Enter moves on, as it does from every field of the list.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != shipping; }, 5000));

  // Typed, the list keeps to the terms that start so, and the keys move in it.
  clickShown(shipping);
  keyThrough(shipping, Qt::Key_A, Qt::ControlModifier);
  typeThrough(shipping, "f");
  ASSERT_TRUE(list->isVisible());
  keyThrough(shipping, Qt::Key_Up);
  EXPECT_EQ(shipping->text(), "Freight collect");
  EXPECT_EQ(st().quote->shipping, "Freight collect");
}

class Preview : public QuotePanels {
 protected:
  PdfPreview& open(const std::string& bytes = "%PDF-bytes") {
    preview = new PdfPreview(&window, renderer, host);
    blob = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    preview->showDocument("Shop copy", "AB_shop_copy.pdf", blob);
    return *preview;
  }
  PdfPreview* preview = nullptr;
  print::Blob blob;
};

TEST_F(Preview, PagesShowInOrderWithTheirCount) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  PdfPreview& p = open();
  EXPECT_TRUE(p.statusText()->isVisible());
  renderer.finish({{pageImage(0xffff0000), pageImage(0xff00ff00), pageImage(0xff0000ff)}, {}});
  EXPECT_EQ(p.pageCount()->text(), "3 pages");
  ASSERT_EQ(p.pictures().size(), 3u);
  EXPECT_EQ(p.pictures()[0]->accessibleName(), "Page 1");
  EXPECT_EQ(p.pictures()[2]->pixmap().toImage().pixel(2, 2), 0xff0000ffu);
  EXPECT_FALSE(p.statusText()->isVisible());
  EXPECT_NE(renderer.started[0], blob);  // the engine works on its own copy
  EXPECT_EQ(*renderer.started[0], *blob);
}

TEST_F(Preview, SavingAnswersSavedFailedAndDeclined) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  PdfPreview& p = open();
  host.answers = {ui::SaveResult::Declined, ui::SaveResult::Saved, ui::SaveResult::Failed};
  QTest::mouseClick(p.downloadButton(), Qt::LeftButton);
  EXPECT_FALSE(p.savedLabel()->isVisible());
  EXPECT_FALSE(p.errorLabel()->isVisible());
  QTest::mouseClick(p.downloadButton(), Qt::LeftButton);
  QTest::mouseClick(p.downloadButton(), Qt::LeftButton);
  EXPECT_TRUE(p.savedLabel()->isVisible());
  EXPECT_EQ(p.errorLabel()->text(), "The PDF could not be saved from this page.");
  EXPECT_EQ(host.names.back(), "AB_shop_copy.pdf");
}

TEST_F(Preview, ADrawingThatFailsStillDownloadsTheSameBytes) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  PdfPreview& p = open("not a pdf");
  renderer.finish({{}, "broken"});
  EXPECT_EQ(p.statusText()->text(), "The preview could not be drawn. The PDF can still be downloaded.");
  QTest::mouseClick(p.downloadButton(), Qt::LeftButton);
  ASSERT_EQ(host.saved.size(), 1u);
  EXPECT_EQ(host.saved[0], *blob);
}

TEST_F(Preview, ClosingOrNewBytesDropTheDrawingUnderWay) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  PdfPreview& p = open();
  int closed = 0;
  p.setOnClose([&] { ++closed; });
  // A worker that answers after the close: the callback is kept and run late.
  auto late = renderer.pending.begin()->second;
  QTest::keyClick(p.downloadButton(), Qt::Key_Escape);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(p.isOpen());
  late({{pageImage(0xffffffff)}, {}});
  EXPECT_TRUE(p.pictures().empty());

  p.showDocument("Customer quote", "a_quote.pdf", blob);
  auto first = renderer.pending.begin()->second;
  p.showDocument("Customer quote", "b_quote.pdf", blob);
  first({{pageImage(0xffffffff)}, {}});
  EXPECT_TRUE(p.pictures().empty());
  renderer.finish({{pageImage(0xffffffff)}, {}});
  EXPECT_EQ(p.pageCount()->text(), "1 page");
  delete preview;  // with nothing pending
}

class Review : public QuotePanels {
 protected:
  QLineEdit* cell(const QString& name) {
    auto* w = findByAccessibleName<QLineEdit>(review, name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
};

TEST_F(Review, TheTickWaitsForATimeAndARate) {
  ASSERT_TRUE(ui::testing::showActive(&window));
  s().setReviewOpen(true);
  EXPECT_TRUE(review->isOpen());
  EXPECT_EQ(review->tickNote()->fontInfo().pixelSize(), 13);  // the review reads at 13 px
  EXPECT_FALSE(review->tick()->isEnabled());
  EXPECT_EQ(review->tickNote()->text(), "Nothing is timed yet.");

  loadTimed(std::nullopt);
  s().setReviewOpen(true);
  EXPECT_FALSE(review->tick()->isEnabled());
  auto* rate = cell("Setup s1 shop rate per hour");
  typeInto(rate, "80");
  EXPECT_TRUE(review->tick()->isEnabled());
  QTest::mouseClick(review->tick(), Qt::LeftButton, {}, QPoint(8, review->tick()->height() / 2));
  EXPECT_TRUE(queries.quoteReviewStatus().confirmed);
  // Emptied, the setup goes back to the shop rate that typing remembered:
  // the machine's own memory goes, the shop rate stays, the review holds.
  typeInto(rate, "");
  EXPECT_EQ(model::loadShopRates(settings), (model::Rates{{"shop", 80}}));
  EXPECT_TRUE(review->tick()->isEnabled());
  EXPECT_TRUE(queries.quoteReviewStatus().confirmed);
  QTest::keyClick(rate, Qt::Key_Tab);
  EXPECT_EQ(rate->text(), "80");
}

// A rate typed or emptied on another part is that part's alone: the rates
// remembered for the machine, which the part being edited is priced at, stay.
TEST_F(Review, ARateEditedOnAnotherPartIsNotRemembered) {
  using namespace ui::testing;
  using namespace quorrel::quote::testing;
  ASSERT_TRUE(showActive(&window));
  s().loadProject(projectOf({setupOf("s1", {drillLayer("l1", 4)}, std::nullopt)}), false);
  const std::string machine = (*st().setups)[0]->machine.name;
  model::rememberShopRate(settings, model::shopRateKey, 150);
  model::rememberShopRate(settings, machine, 12345.67);
  const model::Rates remembered = model::loadShopRates(settings);
  records::Part other;
  other.id = "p2";
  other.project = records::makeRef(projectOf({setupOf("s9", {drillLayer("l9", 2)}, 90.0)}));
  ASSERT_EQ((*other.project->setups)[0]->machine.name, machine);
  store::PartList parts = *st().parts;
  parts.push_back(other);
  s().setParts(parts, st().activePartId);
  s().setReviewOpen(true);
  QApplication::processEvents();
  QLineEdit* mine = cell("Setup s1 shop rate per hour");
  QLineEdit* theirs = cell("Setup s9 shop rate per hour");
  ASSERT_TRUE(mine && theirs);
  const QString mineBefore = mine->text();
  ASSERT_EQ(QString(mineBefore).remove(','), "12345.67");
  auto storedRate = [this] { return (*(*st().parts)[1].project->setups)[0]->machine.hourlyRate; };

  for (const QString typed : {"95", ""}) {
    SCOPED_TRACE(typed.toStdString());
    clickShown(theirs);
    keyThrough(theirs, Qt::Key_A, Qt::ControlModifier);
    keyThrough(theirs, Qt::Key_Backspace);
    typeInTime(theirs, typed);
    keyThrough(theirs, Qt::Key_Tab);
    EXPECT_EQ(storedRate(), typed.isEmpty() ? std::nullopt : std::optional<double>(95));
    EXPECT_EQ(model::loadShopRates(settings), remembered);
    EXPECT_EQ(mine->text(), mineBefore);
  }
}

TEST_F(Review, ACycleOverrideTypedDigitByDigitKeepsItsCellAndEscapeStillCloses) {
  using namespace ui::testing;
  // One hole: 1 % of its cycle is no time at all, on the way to 110 %.
  s().loadProject(quorrel::quote::testing::projectOf({quorrel::quote::testing::setupOf(
                      "s1", {quorrel::quote::testing::drillLayer("l1", 1)})}),
                  false);
  ASSERT_TRUE(showActive(&window));
  s().setReviewOpen(true);
  QApplication::processEvents();  // the sections made show on the next turn
  QPointer<QLineEdit> cycle = cell("Setup s1 cycle time override percent");
  ASSERT_TRUE(cycle);
  for (QWidget* p = cycle->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(cycle);
  }
  clickThrough(cycle);
  ASSERT_EQ(QApplication::focusWidget(), cycle.data());
  cycle->selectAll();
  typeThrough(cycle, "110");
  ASSERT_TRUE(cycle);
  EXPECT_EQ(QApplication::focusWidget(), cycle.data());
  EXPECT_EQ(cycle->text(), "110");
  EXPECT_EQ((*st().setups)[0]->cycleAdjustPct, 110);
  keyThrough(cycle, Qt::Key_Escape);
  EXPECT_FALSE(st().reviewOpen);
}

TEST_F(Review, CellsStoreOverridesAndEscapeClosesFromAField) {
  loadTimed();
  ASSERT_TRUE(ui::testing::showActive(&window));
  s().setReviewOpen(true);
  auto* pct = cell("Drill l1 feed percent");
  typeInto(pct, "0");
  EXPECT_EQ((*(*st().setups)[0]->layers)[0]->feedOverridePct, 100);
  auto* cycle = cell("Setup s1 cycle time override percent");
  confirm();
  typeInto(cycle, "110");
  EXPECT_EQ((*st().setups)[0]->cycleAdjustPct, 110);
  EXPECT_FALSE(queries.quoteReviewStatus().confirmed);
  typeInto(cycle, "100");
  EXPECT_EQ((*st().setups)[0]->cycleAdjustPct, std::nullopt);
  QTest::keyClick(cycle, Qt::Key_Escape);
  EXPECT_FALSE(st().reviewOpen);
  EXPECT_FALSE(review->isOpen());
}

// Opened in one unit and reopened in the other, the review's headings, cells
// and typed chip loads are in the units now shown.
TEST_F(Review, HeadingsCellsAndTypedChipLoadsFollowTheUnits) {
  using namespace ui::testing;
  struct Case {
    records::Units first;
    records::Units then;
    const char* feedHead;
    const char* chipHead;
    const char* typed;
    double stored;  // inches per revolution
  };
  for (const Case c :
       {Case{records::Units::Mm, records::Units::In, "Feed, in/min", "Per tooth or rev, in", "0.011", 0.011},
        Case{records::Units::In, records::Units::Mm, "Feed, mm/min", "Per tooth or rev, mm", "0.25",
             0.25 / 25.4}}) {
    SCOPED_TRACE(c.feedHead);
    loadTimed();
    s().setUnits(c.first);
    ASSERT_TRUE(showActive(&window));
    s().setReviewOpen(true);
    s().setReviewOpen(false);
    s().setUnits(c.then);
    s().setReviewOpen(true);
    QApplication::processEvents();
    QStringList heads;
    for (QLabel* l : review->findChildren<QLabel*>()) {
      if (l->isVisible()) heads << l->text().remove(QChar(0x2060));  // the unit's word joiner
    }
    EXPECT_TRUE(heads.contains(c.feedHead)) << heads.join(" | ").toStdString();
    EXPECT_TRUE(heads.contains(c.chipHead)) << heads.join(" | ").toStdString();
    EXPECT_EQ(staleIn(review, "units switched"), "");
    QLineEdit* chip = cell("Drill l1 feed per revolution");
    ASSERT_TRUE(chip);
    clickShown(chip);
    keyThrough(chip, Qt::Key_A, Qt::ControlModifier);
    typeThrough(chip, c.typed);
    const auto stored = (*(*st().setups)[0]->layers)[0]->chipLoadOverride;
    ASSERT_TRUE(stored);
    EXPECT_NEAR(*stored, c.stored, 1e-12);
    s().setReviewOpen(false);
  }
}

// The material drop-down of a part lists the working table as it is now,
// after the library changed it while the review was closed.
TEST_F(Review, TheMaterialListFollowsTheMaterialsTable) {
  loadTimed();
  ASSERT_TRUE(ui::testing::showActive(&window));
  s().setReviewOpen(true);
  s().setReviewOpen(false);
  std::vector<records::Material> rows = *materials.rows();
  const std::string id = st().materialId;
  for (records::Material& m : rows) {
    if (m.id == id) m.name = "Shop alloy";
  }
  records::Material extra = rows.front();
  extra.id = "extra";
  extra.name = "Extra alloy";
  rows.push_back(extra);
  s().applyMaterials(rows);
  s().setReviewOpen(true);
  QApplication::processEvents();
  auto* list = findByAccessibleName<QComboBox>(review, "Part 1 material");
  ASSERT_TRUE(list);
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
  QStringList want;
  for (const records::Material& m : rows) want << QString::fromStdString(m.name);
  EXPECT_EQ(names.join(", ").toStdString(), want.join(", ").toStdString());
  EXPECT_EQ(list->currentText().toStdString(), "Shop alloy");
  EXPECT_EQ(staleIn(review, "materials edited"), "");
}

// Tab walks the review as it is drawn: the top bar, each part's cells, the
// tick, the prices and their buttons, and round again; a cell out of sight
// is scrolled into view.
TEST_F(Review, TabGoesAsDrawnAndReachesEveryControl) {
  using namespace quorrel::quote::testing;
  s().loadProject(projectOf({setupOf("s1", {drillLayer("l1", 4), drillLayer("l2", 2)}),
                             setupOf("s2", {drillLayer("l3", 4)})}),
                  false);
  confirm();
  window.resize(1280, 400);  // the review scrolls
  ASSERT_TRUE(ui::testing::showActive(&window));
  s().setReviewOpen(true);
  QApplication::processEvents();
  QList<QWidget*> stops;
  for (QWidget* w : ui::tabStops(review)) {
    if (w->isVisible() && w->isEnabled()) stops << w;
  }
  ASSERT_GT(stops.size(), 20);
  EXPECT_EQ(stops.front()->accessibleName(), "Close");
  EXPECT_LT(stops.indexOf(cell("Setup s2 cycle time override percent")), stops.indexOf(review->tick()));
  auto* area = review->findChild<QScrollArea*>();
  ASSERT_TRUE(area);
  // The sheet's controls are the stops, never the area round them all.
  EXPECT_FALSE(stops.contains(area));
  stops.front()->setFocus(Qt::TabFocusReason);
  for (qsizetype i = 1; i <= stops.size(); ++i) {
    QWidget* next = stops[i % stops.size()];
    ui::testing::keyThrough(review, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), next)
        << "after " << stops[i - 1]->accessibleName().toStdString() << ", step " << i;
    if (next != area && area->isAncestorOf(next)) {
      const QRect seen(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
      EXPECT_TRUE(seen.contains(QRect(next->mapToGlobal(QPoint(0, 0)), next->size())))
          << next->accessibleName().toStdString();
    }
  }
  ui::testing::keyThrough(review, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), stops.back());
}

// From the last cell, Tab goes on to the tick, which shows the keyboard's
// ring; Space ticks it and the review stays open.
TEST_F(Review, SpaceOnTheTickTicksItAndTheReviewStaysOpen) {
  using namespace ui::testing;
  ui::applyTheme(*qApp);
  ui::installFocusRing();
  loadTimed();
  ASSERT_TRUE(showActive(&window));
  s().setReviewOpen(true);
  QApplication::processEvents();
  QLineEdit* last = cell("Setup s1 cycle time override percent");
  clickShown(last);
  keyThrough(last, Qt::Key_Tab);
  QCheckBox* tick = review->tick();
  ASSERT_EQ(QApplication::focusWidget(), tick);

  // The kit's 2 px ring in the focus colour, 1 px clear round the tick,
  // which is gone without the focus.
  const auto ring = [&] {
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    const QRect r(tick->mapTo(&window, QPoint(0, 0)), tick->size());
    const QColor want = ui::color(ui::Token::Layout);
    int hits = 0;
    for (const QPoint p : {QPoint(r.center().x(), r.top() - 2), QPoint(r.center().x(), r.top() - 3),
                           QPoint(r.center().x(), r.bottom() + 2), QPoint(r.center().x(), r.bottom() + 3),
                           QPoint(r.left() - 2, r.center().y()), QPoint(r.left() - 3, r.center().y()),
                           QPoint(r.right() + 2, r.center().y()), QPoint(r.right() + 3, r.center().y())}) {
      if (QColor(image.pixel(p)) == want) ++hits;
    }
    return hits;
  };
  EXPECT_EQ(ring(), 8);
  if (!qEnvironmentVariableIsEmpty("QUORREL_SHOTS"))
    window.grab().save(qEnvironmentVariable("QUORREL_SHOTS") + "/review-tick.png");

  keyThrough(tick, Qt::Key_Space);
  EXPECT_TRUE(st().reviewOpen);
  EXPECT_TRUE(queries.quoteReviewStatus().confirmed);
  EXPECT_EQ(QApplication::focusWidget(), tick);
  keyThrough(tick, Qt::Key_Space);
  EXPECT_TRUE(st().reviewOpen);
  EXPECT_FALSE(queries.quoteReviewStatus().confirmed);

  clickShown(last);
  EXPECT_EQ(ring(), 0);
}

// Opened, ticked and closed from the keys, the review gives them to "Preview
// customer PDF", which took the place of the "Review quote" they left from.
TEST_F(Review, ClosedTickedTheKeysGoToThePreviewThatTookTheReviewButtonsPlace) {
  using namespace ui::testing;
  loadTimed();
  ASSERT_TRUE(showActive(&window));
  QPushButton* open = nullptr;
  for (auto* b : window.findChildren<QPushButton*>()) {
    if (b->text() == "Review quote" && b->isVisible()) open = b;
  }
  ASSERT_TRUE(open);
  open->setFocus(Qt::TabFocusReason);
  keyThrough(open, Qt::Key_Space);
  ASSERT_TRUE(st().reviewOpen);
  QCheckBox* tick = review->tick();
  ASSERT_TRUE(tabTo(tick, 200));
  keyThrough(tick, Qt::Key_Space);
  ASSERT_TRUE(queries.quoteReviewStatus().confirmed);
  keyThrough(tick, Qt::Key_Escape);
  EXPECT_FALSE(st().reviewOpen);
  EXPECT_EQ(QApplication::focusWidget(), find<QPushButton>("Preview customer PDF"));
}

// With the keyboard in a cell, a change from elsewhere still reaches every
// cell of the review, the focused one included, and the focus stays in the
// review.
TEST_F(Review, EveryCellShowsWhatIsStoredAfterAChangeFromElsewhereTheFocusedOneIncluded) {
  using namespace ui::testing;
  ASSERT_TRUE(showActive(&window));
  struct Change {
    const char* name;
    const char* focus;
    std::function<void()> before;
    std::function<void()> act;
  };
  const Change changes[] = {
      {"a library imported",
       "Setup s1 load and unload seconds",
       {},
       [&] {
         model::LibraryFile library;
         library.rates = {{"shop", 77}};
         s().importLibrary(library);
       }},
      {"New", "Setup s1 load and unload seconds", {}, [&] { s().newQuote(); }},
      {"Open",
       "Setup s1 load and unload seconds",
       {},
       [&] {
         records::Project p = quoted("Zenith", "Z-9", 9);
         records::Setup setup = *(*p.setups)[0];
         setup.loadUnloadSec = 45;
         p.setups = records::makeRef(records::SetupList{records::makeRef(std::move(setup))});
         s().loadProject(p, false);
       }},
      {"undo", "Setup s1 load and unload seconds",
       [&] {
         store::SetupQuotePatch patch;
         patch.loadUnloadSec = 50;
         s().patchSetupQuote("s1", patch);
       },
       [&] { s().undo(); }},
      {"units switched", "Drill l1 feed per revolution", {}, [&] { s().setUnits(records::Units::Mm); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    s().loadProject(quoted("Acme", "A-1", 4), false);
    if (c.before) c.before();
    s().setReviewOpen(true);
    QApplication::processEvents();
    QLineEdit* field = cell(c.focus);
    ASSERT_TRUE(field);
    clickShown(field);
    ASSERT_EQ(QApplication::focusWidget(), field);
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(staleIn(review, c.name), "");
    EXPECT_TRUE(review->isAncestorOf(QApplication::focusWidget()));
    s().setReviewOpen(false);
  }
}

}  // namespace
}  // namespace quorrel::panels::quote
