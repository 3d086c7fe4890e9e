/*
 * Shows the left column of foldable sections for scale, setup, centerline, stock, operations and
 * further setups, and turns clicks there into store actions. Data runs in a circle: a control
 * calls the store, the hub signals a change, and refresh() works out which sections are open, then
 * their summaries, then the bodies. open_ holds which sections are open, and applyOpen() carries
 * it to the widgets. A body is built only when its section first opens, so the pointers to its
 * controls are tested before use. refreshed_ keeps a body built in the middle of a refresh from
 * being filled twice.
 */
#include "app/panels/setup/left_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/model/units.h"
#include "app/panels/setup/setup_list.h"
#include "app/panels/setup/stock_panel.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::setup {

using store::Mode;

namespace {
// A section's body: its room at the sides follows the panel's scale, as
// everything in it does, so a narrow panel keeps the same proportions.
class SectionBody : public ui::Scaled<QWidget> {
 public:
  // Takes the parent's scale at once, as the body is made long after the panel and would otherwise
  // keep unscaled margins until the next scale change. layout_ has to be set before applyScale
  // uses it.
  explicit SectionBody(QWidget* parent) : ui::Scaled<QWidget>(parent), layout_(new QVBoxLayout(this)) {
    applyScale(ui::scaleOf(parent));
  }
  QVBoxLayout* column() const { return layout_; }
  void applyScale(const ui::UiScale& scale) override {
    layout_->setContentsMargins(scale.px(8), scale.px(2), scale.px(8), scale.px(8));
    layout_->setSpacing(scale.px(5));
  }

 private:
  QVBoxLayout* layout_;
};

// A line of buttons that wraps when the panel is narrow; `right` puts it at
// the right edge.
QWidget* row(std::initializer_list<QWidget*> widgets, bool right = false) {
  // Made without a parent: the caller's layout takes it over when it is added. Buttons in one row
  // share this widget as their parent, which lets a refresh hide the whole row through one of
  // them. The right-hand form is a plain line and does not wrap.
  auto* w = new QWidget;
  if (right) {
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    for (QWidget* x : widgets) l->addWidget(x);
    return w;
  }
  auto* flow = new ui::FlowLayout(w, 4, 4);
  for (QWidget* x : widgets) flow->addWidget(x);
  return w;
}

// Refreshes run on every store change, so an unchanged text is left alone to spare a repaint and a
// new layout.
void setText(QPushButton* b, const QString& t) {
  if (b->text() != t) b->setText(t);
}

// "Working in {setup}." over the active setup.
ui::Spans workingSpans(const store::State& s) {
  // May be null, in which case the name is left empty. The hint about switching is added only from
  // two setups on.
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  return {{"Working in ", false, ""},
          {setup ? setup->name : std::string(), true, ""},
          {s.setups->size() > 1 ? ". Click a layer below to switch setups." : ".", false, ""}};
}

// The size of a shaped lathe stock, when it has one.
QString shapedStockText(const store::State& s) {
  // Serves both the label and its stored value check, so the two cannot differ in wording or
  // rounding. The text is empty unless the stock is shaped and has a bar size.
  const LeftFacts f = leftFacts(s);
  if (!f.shaped || !f.bar) return {};
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, s.units);
  // The bar carries a radius, so it is doubled: 1.5 reads as a diameter of 3.
  return QString("Shaped stock: %1 %2 largest diameter, %3 %2 long")
      .arg(qs(model::formatIn(2 * f.bar->r, len)), qs(len.label), qs(model::formatIn(f.bar->len, len)));
}

QString tagColor(Tag tag) {
  if (tag == Tag::Done) return ui::hex(ui::Token::Stock);
  if (tag == Tag::ToDo) return ui::hex(ui::Token::Warn);
  return ui::hex(ui::Token::InkSoft);
}
}  // namespace

// imports_ starts at the panel's own object and is read from ownImports_, so ownImports_ has to be
// initialised first. setDxfImports() can point it elsewhere later.
LeftPanel::LeftPanel(store::StoreHub& hub, QWidget* parent)
    : ui::ScaledPanel(184, parent),
      hub_(hub),
      ownImports_(std::make_unique<ui::DxfImports>(hub.store())),
      imports_(ownImports_.get()) {
  setAccessibleName("Left panel");
  // The panel is no stop of its own: Tab goes from control to control.
  setFocusPolicy(Qt::NoFocus);
  // A control hidden, disabled or deleted under the focus hands it to the
  // control drawn after it, which stays in the panel rather than going to
  // another view's box.
  ui::setFocusPlace(this, [this](QWidget* going) { return ui::stopNear(content(), going); });
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The order here is the order on screen, from top to bottom.
  const std::pair<Section, const char*> titles[] = {
      {Section::Scale, "Scale"}, {Section::Setup, "Setup"},    {Section::Center, "Centerline"},
      {Section::Stock, "Stock"}, {Section::Ops, "Operations"}, {Section::More, "Another setup"},
  };
  for (const auto& [key, title] : titles) {
    auto* s = new ui::CollapsibleSection(title);
    sections_[key] = s;
    column->addWidget(s);
    // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
    const Section k = key;
    connect(s, &ui::FoldingBlock::toggled, this, [this, k](bool) {
      // Read before open_ changes, because the stock offset is reset only when the section goes
      // from closed to open.
      const bool wasOpen = open_.isOpen(k);
      // The new state is worked out in open_ first and then pushed to every section, so toggling
      // one section can also change others.
      open_ = toggleSection(open_, k);
      if (k == Section::Stock && !wasOpen && stockPanel_) stockPanel_->resetOffset();
      applyOpen();
    });
    // A section's body is made when it first opens; most start closed.
    s->setOpen(false);
    // Runs when applyOpen() or the user first opens the section. Until then the body's member
    // pointers stay unset.
    s->buildOnFirstOpen([this, s, k] { buildBody(k, s); });
  }
  column->addStretch(1);
  // Each heading's summary sums up a stored value or a count.
  struct Stored {
    // Ties a section to its summary through a pointer to member, so one loop serves them all.
    // "Another setup" has no summary and no row.
    Section key;
    Summary SectionSummaries::*field;
    const char* what;
  };
  const Stored stored[] = {{Section::Scale, &SectionSummaries::scale, "page.calibration"},
                           {Section::Setup, &SectionSummaries::setup, "project.material"},
                           {Section::Center, &SectionSummaries::center, "setup.centerline"},
                           {Section::Stock, &SectionSummaries::stock, "setup.stock"},
                           {Section::Ops, &SectionSummaries::ops, "layers.count"}};
  for (const Stored& st : stored) {
    // The text is worked out from the store at each call instead of being read from the label, so
    // it can serve as a check on the label. The field is captured by value, as the table is gone
    // once the constructor returns.
    ui::showsStored(sections_[st.key]->summary(), st.what, [this, field = st.field] {
      return qs((sectionSummaries(hub_.state(), materialsOf(hub_)).*field).text);
    });
  }

  const store::State& s = hub_.state();
  // refresh() derives the open sections from the previous ones, so a starting set has to exist
  // before its first run.
  open_ = initSections(currentStep(s), s.mode, activeCycleIsGrooveOrCutoff(s));
  // Set ahead of the first refresh, which would otherwise take the current setup for a newly
  // chosen one.
  lastSetupId_ = s.activeSetupId;
  connect(&hub_, &store::StoreHub::changed, this, [this] { refresh(); });
  refresh();
}

// Called once per section. Each case fills the column, and refreshBodies() later brings the stored
// pointers up to date.
void LeftPanel::buildBody(Section key, ui::CollapsibleSection* section) {
  auto* box = new SectionBody(section);
  QVBoxLayout* body = box->column();
  switch (key) {
    case Section::Scale:
      buildScale(body);
      break;
    case Section::Setup:
      working_ = new ui::RichLine;
      working_->setWordWrap(true);
      ui::showsStored(working_, "setup.name", [this] { return ui::spansToHtml(workingSpans(hub_.state())); });
      body->addWidget(working_);
      // No pointer is kept to this panel, and refreshBodies() does not reach it. It gets the hub
      // to work with, as does the SetupList below.
      body->addWidget(new MaterialMachinePanel(hub_));
      break;
    case Section::Center:
      buildCenter(body);
      break;
    case Section::Stock:
      buildStock(body);
      // setDxfImports() may have been called before this toolbar existed, so the current choice is
      // handed over here.
      stockToolbar_->setDxfImports(imports_);
      break;
    case Section::Ops:
      body->addWidget(new SetupList(hub_));
      break;
    case Section::More: {
      auto* mill = new ui::PlainButton("Add mill setup");
      auto* lathe = new ui::PlainButton("Add lathe setup");
      connect(mill, &QPushButton::clicked, this,
              [this] { hub_.store().addSetup(records::MachineType::Mill); });
      connect(lathe, &QPushButton::clicked, this,
              [this] { hub_.store().addSetup(records::MachineType::Lathe); });
      body->addWidget(row({mill, lathe}));
      body->addWidget(
          new ui::NoteLabel("For a second side, or a part that goes from the lathe to the mill."));
      break;
    }
  }
  section->addWidget(box);
  // A body made after the panel's refresh shows the store at once.
  if (refreshed_) refreshBodies();
}

// The panel does not own the object passed in, so it has to outlive its use here. Null goes back
// to the panel's own. If the stock body is not built yet, buildBody() hands the choice on later.
void LeftPanel::setDxfImports(ui::DxfImports* imports) {
  imports_ = imports ? imports : ownImports_.get();
  if (stockToolbar_) stockToolbar_->setDxfImports(imports_);
}

void LeftPanel::buildScale(QVBoxLayout* body) {
  // refreshBodies() takes this pointer as the sign that the whole scale body exists, so everything
  // refreshScale() uses has to be made in this method.
  noPrint_ = ui::makeLabel("No print open. Use Open print above.", "note");
  noPrint_->setWordWrap(true);
  body->addWidget(noPrint_);
  pdfName_ = new ui::ElidedLabel;
  ui::showsStored(pdfName_, "project.pdfName", [this] { return qs(hub_.state().pdfName.value_or("")); });
  body->addWidget(pdfName_);
  pages_ = new QWidget;
  // The layout belongs to pages_ and starts empty. refreshScale() casts it back to FlowLayout
  // without a check, so its type must not change here alone.
  new ui::FlowLayout(pages_, 3, 3);
  body->addWidget(pages_);
  calibrate_ = new ui::ModeToggleButton(hub_, Mode::Calibrate, "Calibrate");
  calibrate_->setToolTip("Click the two ends of a dimension you know, then type its size");
  calView_ = new ui::ModeToggleButton(hub_, Mode::CalView, "Calibrate view");
  body->addWidget(row({calibrate_, calView_}));
  scaleNote_ = new ui::NoteLabel(qs(model::derivedScaleNote));
  body->addWidget(scaleNote_);
  viewsBox_ = new QWidget;
  viewsLayout_ = new QVBoxLayout(viewsBox_);
  viewsLayout_->setContentsMargins(0, 0, 0, 0);
  viewsLayout_->setSpacing(2);
  body->addWidget(viewsBox_);
}

void LeftPanel::buildCenter(QVBoxLayout* body) {
  setCenter_ = new ui::ModeToggleButton(hub_, Mode::LatheCenter, "Set centerline");
  body->addWidget(row({setCenter_}));
  centerPage_ = ui::makeLabel({}, "note");
  ui::showsStored(centerPage_, "setup.centerline.page", [this] {
    const LeftFacts f = leftFacts(hub_.state());
    return f.centerline ? QString("Set on page %1.").arg(f.centerline->page) : QString();
  });
  body->addWidget(centerPage_);
  // The ids "main" and "sub" have to match what records::spindleName returns, since
  // refreshCenter() selects the segment by that name.
  spindle_ = new ui::SegmentedGroup({{"main", "Main"}, {"sub", "Sub"}});
  spindle_->button("main")->setToolTip(
      "Main spindle: the tool feeds toward the left of the print, from the right-hand face");
  spindle_->button("sub")->setToolTip(
      "Sub spindle: the tool feeds toward the right of the print, from the left-hand face");
  spindle_->setOnChange([this](const QString& v) {
    // Anything other than "sub" is stored as the main spindle.
    hub_.store().setSpindle(v == "sub" ? records::Spindle::Sub : records::Spindle::Main);
  });
  body->addWidget(row({ui::makeLabel("Spindle", "soft"), spindle_}));
  spindleNote_ = new ui::NoteLabel;
  body->addWidget(spindleNote_);
}

void LeftPanel::buildStock(QVBoxLayout* body) {
  showStock_ = new ui::PlainButton("Hide stock");
  // The caption names what a click will do and not the present state: shown stock reads "Hide
  // stock".
  ui::showsStored(showStock_, "project.showStock",
                  [this] { return QString(hub_.state().showStock ? "Hide stock" : "Show stock"); });
  connect(showStock_, &QPushButton::clicked, this,
          [this] { hub_.store().setShowStock(!hub_.state().showStock); });
  body->addWidget(row({showStock_}, true));

  // The mill and the lathe halves are both built. refreshStock() shows the one that fits the
  // active setup, so switching setups needs no rebuild.
  millStock_ = new QWidget;
  auto* mill = new QVBoxLayout(millStock_);
  mill->setContentsMargins(0, 0, 0, 0);
  mill->setSpacing(4);
  stockToolbar_ = new StockToolbar(hub_);
  stockPanel_ = new StockSketchPanel(hub_);
  mill->addWidget(stockToolbar_);
  mill->addWidget(stockPanel_);
  body->addWidget(millStock_);

  latheStock_ = new QWidget;
  auto* lathe = new QVBoxLayout(latheStock_);
  lathe->setContentsMargins(0, 0, 0, 0);
  lathe->setSpacing(4);
  drawBar_ = new ui::PlainButton("Draw bar stock");
  traceShape_ = new ui::PlainButton("Trace stock shape");
  importDxf_ = new ui::PlainButton("Import DXF");
  auto* tools = new QWidget;
  auto* flow = new ui::FlowLayout(tools, 3, 3);
  for (QPushButton* b : {drawBar_, traceShape_, importDxf_}) flow->addWidget(b);
  lathe->addWidget(tools);
  connect(drawBar_, &QPushButton::clicked, this,
          [this] { hub_.store().drawLatheStock(store::LatheStockKind::Bar); });
  connect(traceShape_, &QPushButton::clicked, this,
          [this] { hub_.store().drawLatheStock(store::LatheStockKind::Outline); });
  connect(importDxf_, &QPushButton::clicked, this, [this] {
    // The button works as a switch: while a DXF is waiting to be placed, another click drops back
    // to panning without asking for a file.
    if (hub_.state().mode == Mode::LatheDxf) {
      hub_.store().setMode(Mode::Pan);
      return;
    }
    // No file chosen gives an empty result, and nothing is started.
    if (auto file = imports_->choose(this, "DXF file", "DXF drawing (*.dxf *.DXF *.dwg *.DWG)"))
      importLatheFile(std::move(*file));
  });
  diameter_ = new ui::NumberField("Diameter", model::kLength);
  length_ = new ui::NumberField("Length", model::kLength);
  // Only the typed dimension is passed; nullopt stands for the one not typed. An emptied field
  // counts as 0. If barStockFor gives no box, the store is left untouched.
  diameter_->setOnChange([this](std::optional<double> v) {
    if (auto box = barStockFor(leftFacts(hub_.state()), v.value_or(0), std::nullopt))
      hub_.store().setBarStock(*box);
  });
  length_->setOnChange([this](std::optional<double> v) {
    if (auto box = barStockFor(leftFacts(hub_.state()), std::nullopt, v.value_or(0)))
      hub_.store().setBarStock(*box);
  });
  // Compared in the display unit, as the box shows it, and empty when there is no bar to show.
  ui::showsStored(diameter_->box(), "layer.lathe.stock.diameter", [this] {
    const auto bar = barFields(leftFacts(hub_.state()));
    return bar ? lengthText(bar->diameter, hub_.state().units) : QString();
  });
  ui::showsStored(length_->box(), "layer.lathe.stock.length", [this] {
    const auto bar = barFields(leftFacts(hub_.state()));
    return bar ? lengthText(bar->length, hub_.state().units) : QString();
  });
  lathe->addWidget(diameter_);
  lathe->addWidget(length_);
  flip_ = new ui::PlainButton("Flip end for end");
  flip_->setToolTip(
      "Turn the imported shape end for end about the part zero, for a DXF drawn pointing the other way");
  deleteStock_ = new ui::PlainButton("Delete stock");
  deleteStock_->setToolTip("Remove the stock drawn for this setup");
  connect(flip_, &QPushButton::clicked, this, [this] { hub_.store().flipLatheStock(false); });
  connect(deleteStock_, &QPushButton::clicked, this, [this] { hub_.store().deleteLatheStock(); });
  lathe->addWidget(row({flip_, deleteStock_}));
  shapedText_ = new ui::NoteLabel;
  ui::showsStored(shapedText_, "layer.lathe.stockOutline", [this] { return shapedStockText(hub_.state()); });
  coredText_ = new ui::NoteLabel("With a cored hole, which ID rough layers start from.");
  noCenterline_ = new ui::WarnLabel("Set the centerline first. The stock is drawn from it.");
  lathe->addWidget(shapedText_);
  lathe->addWidget(coredText_);
  lathe->addWidget(noCenterline_);
  auto* how = new ui::HowThisWorks("How lathe stock works");
  // Adds one paragraph with a bold lead. `how` is a pointer, so the captured copy still adds to
  // the same block.
  auto para = [how](const char* bold, const char* rest) {
    auto* l = new ui::RichLine;
    l->setWordWrap(true);
    l->setSpans({{bold, true, ""}, {rest, false, ""}});
    ui::setStyleProperty(l, "role", "note");
    how->addWidget(l);
  };
  para("Bar stock:",
       " draw a rectangle from the centerline, at the start face, up to the outside of the bar. Its height "
       "from "
       "the centerline is a radius, so a box 1.5 tall is 3.0 diameter bar. Then type the exact diameter and "
       "length.");
  para("Trace stock shape:",
       " for a casting, forging or stepped blank, trace its outside from the start face with "
       "lines and arcs.");
  para("Import DXF:",
       " the file's 0,0 must be the part zero, on the centerline at the start face, with the part drawn "
       "along X. "
       "After picking the file, click that zero on the print. A half or a whole part both work.");
  how->addNote(
      "With a shape, OD roughing cuts only where the shape has material and skips the air. Facing and the "
      "G50 "
      "limit use its largest diameter.");
  lathe->addWidget(how);
  body->addWidget(latheStock_);
}

void LeftPanel::importLatheFile(ui::DxfFile file) {
  startLatheStockImport(*imports_, hub_.store(), std::move(file));
}

// The order matters: the open sections are settled first, which may build bodies, then the
// headings are written, and the bodies come last so that new ones are filled too.
void LeftPanel::refresh() {
  const store::State& s = hub_.state();
  const LeftFacts f = leftFacts(s);
  // Taken before open_ is replaced, to tell a section that this refresh opens from one that was
  // open already.
  const bool wasStockOpen = open_.isOpen(Section::Stock);
  open_ = updateSections(open_, currentStep(f), s.mode, activeCycleIsGrooveOrCutoff(s));
  // Another setup became active. For a mill setup the offset goes back to its start, so the last
  // setup's does not carry over.
  if (s.activeSetupId != lastSetupId_) {
    lastSetupId_ = s.activeSetupId;
    if (!f.lathe && stockPanel_) stockPanel_->resetOffset();
  }
  // Covers the section being opened by a change of step or mode. A click on the heading resets the
  // offset in the toggled handler instead.
  if (!wasStockOpen && open_.isOpen(Section::Stock) && stockPanel_) stockPanel_->resetOffset();
  // A body that opening a section makes is refreshed below with the rest.
  refreshed_ = false;
  applyOpen();
  refreshed_ = true;

  const SectionSummaries sum = sectionSummaries(s, materialsOf(hub_));
  const std::pair<Section, const Summary*> summaries[] = {{Section::Scale, &sum.scale},
                                                          {Section::Setup, &sum.setup},
                                                          {Section::Center, &sum.center},
                                                          {Section::Stock, &sum.stock},
                                                          {Section::Ops, &sum.ops}};
  for (const auto& [key, summary] : summaries) {
    ui::CollapsibleSection* sec = sections_[key];
    sec->setSummary(qs(summary->text));
    sec->summary()->setStyleSheet(QString("color: %1;").arg(tagColor(summary->tag)));
  }
  // Hides the heading along with the body for a mill setup. open_ is not touched by this.
  sections_[Section::Center]->setVisible(f.lathe);

  refreshBodies();
}

// One pointer per section tells whether its body has been built: those of sections never opened
// are still null and are passed over.
void LeftPanel::refreshBodies() {
  const store::State& s = hub_.state();
  const LeftFacts f = leftFacts(s);
  if (noPrint_) refreshScale(s, f);
  if (working_) working_->setSpans(workingSpans(s));
  if (setCenter_) refreshCenter(s, f);
  if (showStock_) refreshStock(s, f);
}

void LeftPanel::applyOpen() {
  for (auto& [key, sec] : sections_) {
    const bool open = open_.isOpen(key);
    // Calling setOpen only on a difference leaves settled sections alone. The first opening also
    // builds the body, so this call can end up in buildBody().
    if (sec->isOpen() != open) sec->setOpen(open);
  }
}

void LeftPanel::refreshScale(const store::State& s, const LeftFacts& f) {
  noPrint_->setVisible(!f.printOpen);
  pdfName_->setVisible(f.printOpen);
  pdfName_->setText(qs(s.pdfName.value_or("")));
  // A print with a single page needs no page buttons and counts as 0 here; one with three pages
  // gives 3.
  const int pages = f.printOpen && s.pageCount > 1 ? s.pageCount : 0;
  auto* flow = static_cast<ui::FlowLayout*>(pages_->layout());
  // The buttons are remade only when their number changes. Otherwise the loop further down updates
  // them in place, and a button keeps the focus across refreshes.
  if (pages != pageButtons_) {
    // Has to run while the old buttons still exist, before the loop deletes the one that may hold
    // the keyboard focus.
    ui::handOnKeysOf(pages_);
    // takeAt gives the item up to the caller and leaves its widget alive, so both are deleted by
    // hand.
    while (QLayoutItem* item = flow->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // At most 500 buttons are made, however long the print is.
    for (int n = 1; n <= pages && n <= 500; ++n) {
      // "Page 2 not calibrated" wraps in a narrow panel.
      auto* b = new ui::LinesButton;
      b->setProperty("look", "plain");
      auto* face = new QVBoxLayout(b);
      face->setSpacing(0);
      b->setFaceMargins(9, 3);
      auto* text = new ui::RichLine(b);
      text->setWordWrap(true);
      // Clicks on the text go through to the button under it, which would otherwise miss them.
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      face->addWidget(text);
      connect(b, &QPushButton::clicked, this, [this, n] { hub_.store().setPage(n); });
      flow->addWidget(b);
    }
    // Keeps the full page count and not the number of buttons. With 600 pages, storing 500 would
    // make every refresh rebuild the row.
    pageButtons_ = pages;
    // Made after the panel: the buttons take their Tab places as drawn.
    ui::fitTabOrder(content(), {pages_});
  }
  // Goes by the buttons present, so the limit above holds here as well. Pages count from 1: the
  // button at index 0 is page 1.
  for (int i = 0; i < flow->count(); ++i) {
    auto* b = qobject_cast<QPushButton*>(flow->itemAt(i)->widget());
    if (!b) continue;
    const int n = i + 1;
    const bool cal = s.calibrations->count(n) > 0;
    const bool current = n == s.page;
    // On the pressed face of the current page every word is white; else the
    // state reads in the soft or the warning colour after the page number.
    if (auto* text = b->findChild<ui::RichLine*>()) {
      const std::string state = cal ? "scale set" : "not calibrated";
      text->setSpans({{"Page " + std::to_string(n) + " ", false, ""},
                      {state, false, current ? "" : (cal ? "ink-soft" : "warn")}});
      const QString look = current ? QStringLiteral("color: #ffffff;") : QString();
      // Setting a style sheet makes Qt restyle the widget, so it is done only on a change.
      if (text->styleSheet() != look) text->setStyleSheet(look);
    }
    // The name stays the same whether or not the page has a scale. The state goes into the
    // description and the tip.
    b->setAccessibleName(QString("Page %1").arg(n));
    b->setAccessibleDescription(cal ? "scale set" : "not calibrated");
    b->setToolTip(QString("Page %1 %2").arg(n).arg(cal ? "scale set" : "not calibrated"));
    ui::setPressedLook(b, current);
  }
  pages_->setVisible(pages > 0);
  // The parent is the row that holds both calibration buttons, so they appear and go together.
  calibrate_->parentWidget()->setVisible(f.printOpen);
  setText(calibrate_, f.calibrated ? "Recalibrate" : "Calibrate");
  ui::setDisabledReason(calView_, f.calibrated ? QString() : QString("Calibrate this page first"),
                        "Give a detail view its own scale");
  scaleNote_->setVisible(f.printOpen && f.calibrated);

  // The rows list the current page's views only, so a page change calls for new rows even when the
  // views are the same.
  if (shownViews_ != s.views || shownViewsPage_ != s.page) {
    shownViews_ = s.views;
    shownViewsPage_ = s.page;
    ui::handOnKeysOf(viewsBox_);
    while (QLayoutItem* item = viewsLayout_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // Numbers count within the page: with views on pages 2, 1 and 2, page 2 shows View 1 and View
    // 2.
    int n = 0;
    for (const auto& v : *s.views) {
      if (v.page != s.page) continue;
      ++n;
      auto* del = new ui::PlainButton("Delete");
      del->setAccessibleName(QString("Delete view scale %1").arg(n));
      // A copy for the handlers, which run later, when the list that `v` refers to may have been
      // replaced.
      const std::string id = v.id;
      connect(del, &QPushButton::clicked, this, [this, id] { hub_.store().deleteView(id); });
      auto* text = ui::makeLabel(QString("View %1: %2").arg(n).arg(qs(scaleRatioText(v.ppi))));
      // Counts again from the current store and finds the view by its id, so the number is right
      // after an earlier one is deleted. A view that is gone or on another page gives an empty
      // text.
      ui::showsStored(text, "view.ppi", [this, id] {
        const store::State& st = hub_.state();
        int at = 0;
        for (const auto& view : *st.views) {
          if (view.page != st.page) continue;
          ++at;
          if (view.id == id) return QString("View %1: %2").arg(at).arg(qs(scaleRatioText(view.ppi)));
        }
        return QString();
      });
      viewsLayout_->addWidget(row({text, del}));
    }
    ui::fitTabOrder(content(), {viewsBox_});
  }
  viewsBox_->setVisible(f.printOpen);
}

void LeftPanel::refreshCenter(const store::State& s, const LeftFacts& f) {
  const records::Ref<records::Setup> setup = store::activeSetup(s);
  setText(setCenter_, f.centerline ? "Reset centerline" : "Set centerline");
  ui::setDisabledReason(setCenter_, f.calibrated ? QString() : QString("Calibrate this page first"),
                        "Click two points on the part's centerline");
  // The page is worth naming only when the centerline lies on a page other than the one in view.
  const bool elsewhere = f.centerline && f.centerline->page != s.page;
  centerPage_->setVisible(elsewhere);
  if (elsewhere) centerPage_->setText(QString("Set on page %1.").arg(f.centerline->page));
  // A setup without a spindle, or no setup at all, leaves both segments unselected and shows the
  // request to pick one.
  const std::optional<records::Spindle> spindle = setup ? setup->spindle : std::nullopt;
  spindle_->setValue(spindle ? qs(records::spindleName(*spindle)) : QString());
  spindleNote_->setText(!spindle ? "Pick the spindle to fix which end the cuts start from."
                        : *spindle == records::Spindle::Sub
                            ? "Sub spindle: cuts start at the left-hand face and feed right."
                            : "Main spindle: cuts start at the right-hand face and feed left.");
}

void LeftPanel::refreshStock(const store::State& s, const LeftFacts& f) {
  setText(showStock_, s.showStock ? "Hide stock" : "Show stock");
  // Looks pressed while the stock is hidden, which is the unusual state.
  ui::setPressedLook(showStock_, !s.showStock);
  millStock_->setVisible(!f.lathe);
  latheStock_->setVisible(f.lathe);
  // The rest concerns lathe controls, which are hidden for a mill setup and keep their last
  // contents until a lathe setup is active.
  if (!f.lathe) return;
  // One reason serves all three drawing buttons. Calibration is asked for first, so a page lacking
  // both names only that; an empty reason means nothing stands in the way.
  const QString reason = !f.calibrated   ? QString("Calibrate this page first")
                         : !f.centerline ? QString("Set the centerline first")
                                         : QString();
  // Says "Redraw" only over a plain bar. With a shaped stock a bar would be something new, so it
  // stays "Draw".
  setText(drawBar_, f.stockBox && !f.shaped ? "Redraw bar stock" : "Draw bar stock");
  setText(traceShape_, f.shaped ? "Retrace stock shape" : "Trace stock shape");
  ui::setDisabledReason(drawBar_, reason,
                        "Plain bar: a rectangle from the centerline up to the stock diameter");
  ui::setDisabledReason(traceShape_, reason,
                        "Casting, forging or stepped blank: trace its outside with lines and arcs");
  ui::setDisabledReason(importDxf_, reason, "Bring in the stock shape from a DXF whose 0,0 is the part zero");
  // A groove or cutoff cycle can be active in the same mode, and the button must not look pressed
  // then.
  ui::setPressedLook(drawBar_, s.mode == Mode::LatheStock && !activeCycleIsGrooveOrCutoff(s));
  ui::setPressedLook(traceShape_, s.mode == Mode::LatheOutline);
  ui::setPressedLook(importDxf_, s.mode == Mode::LatheDxf);

  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, s.units);
  // Without bar dimensions both fields are hidden and keep what they last held.
  const auto bar = barFields(f);
  diameter_->setVisible(bar.has_value());
  length_->setVisible(bar.has_value());
  if (bar) {
    // The bar of another setup: nothing typed for the last one stays.
    const QString record = f.stockLayer ? qs(f.stockLayer->id) : QString();
    diameter_->setRecord(record);
    length_->setRecord(record);
    diameter_->setDisplayUnit(len);
    length_->setDisplayUnit(len);
    diameter_->setValue(bar->diameter);
    length_->setValue(bar->length);
  }
  // The row goes when there is no stock at all. Within it, the flip button shows only for a stock
  // that can be turned, while Delete stays.
  flip_->parentWidget()->setVisible(f.stockBox.has_value());
  flip_->setVisible(f.flippable);
  const bool shapedBar = f.shaped && f.bar;
  shapedText_->setVisible(shapedBar);
  if (shapedBar) shapedText_->setText(shapedStockText(s));
  // The note on a cored hole goes with the shaped size above it and does not appear for plain bar.
  coredText_->setVisible(shapedBar && f.cored);
  noCenterline_->setVisible(!f.centerline);
}

}  // namespace quorrel::panels::setup
