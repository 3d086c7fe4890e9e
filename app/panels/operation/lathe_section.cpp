/*
 * Builds the lathe section of the operation panel and keeps its controls in step with the project
 * store. The constructor creates the controls once and groups them into pages by kind of cycle;
 * their callbacks send edits to the store. In the other direction, refresh builds a view model
 * from the state, fills the page of the current cycle and hides the rest. The readers set up by
 * tagValues build the same view model on demand. The casting stock, the modes of the buttons and
 * the meaning of the pitch box are kept here, and the callbacks read them when they run.
 */
#include "app/panels/operation/lathe_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/panels/operation/operation_panel_vm.h"
#include "app/panels/operation/panel_kit.h"
#include "app/ui/buttons.h"
#include "app/ui/dxf_import_flow.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::operation {

using model::QuantityKind;
using records::LatheCycle;
using records::LatheOp;

namespace {

QString cycleValue(records::DrillCycle c) { return qs(records::drillCycleName(c)); }

// The first text of each entry goes through drillCycleFromName when picked, and an entry it cannot
// turn back would change nothing. It also has to match what cycleValue gives, since refresh
// selects the entry by that text.
const std::vector<ui::SelectOption> kDrillCycles{
    {"g81", "Straight drill"}, {"g83", "Peck, full retract"}, {"g73", "Chip break"}};

std::vector<ui::SelectOption> selectOptions(const std::vector<ChoiceVM>& choices) {
  std::vector<ui::SelectOption> out;
  for (const ChoiceVM& c : choices) out.push_back({qs(c.value), qs(c.label)});
  return out;
}

// The chosen core drawing, read at once; the host gives a chooser whose
// imports are read beside the window.
void chooseCoreFileDialog(store::StoreHub& hub) {
  ui::DxfImports imports(hub.store());
  // With no file chosen nothing is imported. The file is moved into the import, so it must not be
  // used after this call.
  if (auto file = imports.choose(nullptr, "Cored hole DXF file", "Drawings (*.dxf *.dwg)"))
    startCoreDxfImport(imports, hub.store(), std::move(*file));
}

}  // namespace

// Makes a length box that starts out in inches. refresh switches the boxes it lists to the units
// of the state, so a new length box has to be added to that list or it stays in inches. The box
// has no parent until page puts it in a layout.
ui::NumberField* LatheSection::lengthField(const QString& label, const model::NumberRange& range) {
  auto* f = new ui::NumberField(label, range);
  f->setDisplayUnit(model::unitOf(QuantityKind::Length, records::Units::In));
  return f;
}

// Stacks the controls in the order given and adds the page to pages_, whose layout must exist by
// then. The layouts give the widgets their Qt parents, so the page owns its controls and pages_
// owns the page. The entry in pageList_ is what lets refresh show or hide it.
QWidget* LatheSection::page(std::initializer_list<QWidget*> widgets) {
  auto* p = new QWidget;
  auto* col = new QVBoxLayout(p);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  for (QWidget* w : widgets) col->addWidget(w);
  pages_->layout()->addWidget(p);
  pageList_.push_back(p);
  return p;
}

// Creates the controls but puts no project values in them; that is left to refresh. Many callbacks
// hold a reference to the hub's store, so the hub has to outlive the section. The order of the
// steps counts: pages_ comes before the first call of page, and tagValues runs last because it
// needs the finished controls.
LatheSection::LatheSection(store::StoreHub& hub, QWidget* parent)
    : ui::PanelSection("Lathe", parent), hub_(hub), chooseCoreFile_(chooseCoreFileDialog) {
  store::ProjectStore& store = hub_.store();
  warning_ = new ui::WarnLabel;
  addWidget(warning_);
  cycle_ = new ui::SelectField("Cycle");
  cycle_->box()->setAccessibleName("Cycle");
  cycle_->setOptions(selectOptions(latheCycleChoices()));
  cycle_->setOnChange([&store](const QString& v) {
    // A name that stands for no cycle is dropped, and the store keeps the cycle it has.
    if (const auto c = records::latheCycleFromName(v.toStdString())) store.setLatheCycle(*c);
  });
  addWidget(cycle_);
  g50_ = new ui::NumberField("G50 spindle limit", model::kRpm);
  g50_->setUnit("RPM");
  g50_->setDp(0);
  g50_->setAllowBlank(true);
  g50_->setOnChange([&store](std::optional<double> v) { editG50(store, v); });
  addWidget(g50_);
  g50Note_ = new ui::NoteLabel;
  addWidget(g50Note_);

  auto* buttons = new QWidget;
  auto* flow = new ui::FlowLayout(buttons, 4, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  // The buttons are made as empty slots. Their labels, modes and visibility come from refresh,
  // because they depend on the cycle.
  for (std::size_t i = 0; i < modeButtons_.size(); ++i) {
    // Inside roughing draws the start bore, traces the cored hole, brings
    // the core in from a drawing, then draws the profile: the import sits
    // before the last mode button.
    if (i + 1 == modeButtons_.size()) {
      importCore_ = new ui::PlainButton("Import core DXF");
      importCore_->setToolTip("Bring in the cored hole from a DXF of the casting whose 0,0 is the part zero");
      connect(importCore_, &QPushButton::clicked, this, [this] {
        // The chooser is looked up at the click, so one set after construction is used; an empty
        // one makes the button do nothing.
        if (chooseCoreFile_) chooseCoreFile_(hub_);
      });
      flow->addWidget(importCore_);
    }
    auto* b = new ui::PlainButton;
    connect(b, &QPushButton::clicked, this, [this, i] {
      // The slot number is captured, not the mode, because refresh gives the same button another
      // mode when the cycle changes. Pressing the button of the mode already on goes back to Pan.
      const store::Mode m = modes_[i];
      hub_.store().setMode(hub_.state().mode == m ? store::Mode::Pan : m);
    });
    modeButtons_[i] = b;
    flow->addWidget(b);
  }
  addWidget(buttons);

  pages_ = new QWidget;
  auto* pagesLayout = new QVBoxLayout(pages_);
  pagesLayout->setContentsMargins(0, 0, 0, 0);
  addWidget(pages_);

  // Roughing.
  casting_field_ = lengthField("Casting stock, per side");
  casting_field_->setAllowBlank(true);
  // The casting stock does not go through the store, so this callback runs refresh itself. Without
  // that, what the view model works out from the amount would stay at the old value.
  casting_field_->setOnChange([this](std::optional<double> v) {
    casting_ = v;
    refresh(hub_.state(), hub_.activeLayerTiming().get());
  });
  coreFromProfile_ = new ui::PlainButton("Core from profile");
  coreFromProfile_->setToolTip(
      "Make the cored hole from the traced bore, smaller by the casting stock on each side");
  // The amount is read at the click, and a blank box counts as 0 stock on each side.
  connect(coreFromProfile_, &QPushButton::clicked, this,
          [this] { makeCoreFromProfile(hub_.store(), casting_.value_or(0)); });
  flip_ = new ui::PlainButton("Flip end for end");
  flip_->setToolTip("Turn the imported core end for end about the part zero");
  connect(flip_, &QPushButton::clicked, this, [&store] { store.flipLatheStock(true); });
  // Both buttons share this row, and refresh hides it through the parent of coreFromProfile_.
  // Moving that button elsewhere would hide a different widget.
  auto* coreRow = new QWidget;
  auto* coreFlow = new ui::FlowLayout(coreRow, 4, 4);
  coreFlow->setContentsMargins(0, 0, 0, 0);
  coreFlow->addWidget(coreFromProfile_);
  coreFlow->addWidget(flip_);
  castingNote_ = new ui::NoteLabel(
      "No casting drawing? Trace the finished bore with Draw profile, type the stock the "
      "casting carries, and press Core from profile.");
  coredLine_ = new QLabel;
  // Plain text keeps characters such as < in the line from being read as markup.
  coredLine_->setTextFormat(Qt::PlainText);
  coredLine_->setWordWrap(true);
  coredNote_ = new ui::NoteLabel;
  stockDia_ = lengthField("Stock diameter");
  // The box shows a diameter but the stock is kept as a radius, so 3 goes on as 1.5. A blank or
  // zero entry is ignored, and the empty second size says that this box gives no length.
  stockDia_->setOnChange([&store](std::optional<double> v) {
    if (v && *v != 0) editLatheStockSize(store, *v / 2, std::nullopt);
  });
  stockLen_ = lengthField("Length to turn");
  stockLen_->setOnChange([&store](std::optional<double> v) {
    if (v && *v != 0) editLatheStockSize(store, std::nullopt, *v);
  });
  noStock_ = new ui::NoteLabel;
  doc_ = lengthField("Depth of cut, per side");
  doc_->setOnChange([&store](std::optional<double> v) { editDoc(store, v); });
  allowance_ = lengthField("Leave for finish, per side");
  allowance_->setOnChange([&store](std::optional<double> v) { editFinishAllowance(store, v); });
  undercuts_ = new WrapCheck("Plunge into necks and reliefs behind a larger diameter");
  undercuts_->setOnChange([&store](bool on) { store.updateLathe([on](LatheOp& op) { op.undercuts = on; }); });
  contourPass_ = new WrapCheck("Finish roughing with a pass along the profile, as a G71 cycle does");
  contourPass_->setOnChange(
      [&store](bool on) { store.updateLathe([on](LatheOp& op) { op.contourPass = on; }); });
  roughSummary_ = new ui::NoteLabel;
  roughWarn_ = new ui::WarnLabel;
  roughPage_ = page({casting_field_, coreRow, castingNote_, coredLine_, coredNote_, stockDia_, stockLen_,
                     noStock_, doc_, allowance_, undercuts_, contourPass_, roughSummary_, roughWarn_});

  // Finishing.
  follow_ = new ui::SelectField("Profile");
  follow_->box()->setAccessibleName("Profile to follow");
  follow_->setOnChange([&store](const QString& v) { setFollows(store, v.toStdString()); });
  followNote_ = new ui::NoteLabel;
  finishUndercuts_ = new WrapCheck("Plunge into necks and reliefs behind a larger diameter");
  // This tick and the one on the roughing page write the same undercuts flag, so a change made in
  // one cycle shows in the other.
  finishUndercuts_->setOnChange(
      [&store](bool on) { store.updateLathe([on](LatheOp& op) { op.undercuts = on; }); });
  finishPasses_ = new ui::NumberField("Finish passes", model::kCount);
  finishPasses_->setDp(0);
  finishPasses_->setBlankValue(1);
  // The finish and facing boxes both edit the one stored pass count. A change to this edit
  // therefore affects both cycles.
  finishPasses_->setOnChange([&store](std::optional<double> v) { editLathePasses(store, v); });
  finishSummary_ = new ui::NoteLabel;
  finishPage_ = page({follow_, followNote_, finishUndercuts_, finishPasses_, finishSummary_});

  // Facing.
  faceDia_ = lengthField("Stock diameter");
  // Edits the same stock radius as the roughing page, again halving the typed diameter and
  // ignoring blank or zero.
  faceDia_->setOnChange([&store](std::optional<double> v) {
    if (v && *v != 0) editLatheStockSize(store, *v / 2, std::nullopt);
  });
  facePasses_ = new ui::NumberField("Facing passes", model::kCount);
  facePasses_->setDp(0);
  facePasses_->setBlankValue(1);
  facePasses_->setOnChange([&store](std::optional<double> v) { editLathePasses(store, v); });
  faceSummary_ = new ui::NoteLabel;
  facePage_ = page({faceDia_, facePasses_, faceSummary_});

  // Grooving.
  grooveInside_ = new WrapCheck("Inside a bore (ID groove)");
  // Grooving and threading share the inside flag, so the tick on the threading page follows this
  // one.
  grooveInside_->setOnChange([&store](bool on) { store.updateLathe([on](LatheOp& op) { op.inside = on; }); });
  // The tool's diameter, as a file holds it.
  insertWidth_ = lengthField("Insert width", model::kToolSize);
  insertWidth_->setOnChange([&store](std::optional<double> v) { editInsertWidth(store, v); });
  grooveWidth_ = lengthField("Groove width");
  // The three groove boxes edit one stored groove, and the GrooveEdit value says which size was
  // typed. The two diameters go on as typed, unlike the stock diameter, which is halved in its
  // callback.
  grooveWidth_->setOnChange([&store](std::optional<double> v) { editGroove(store, GrooveEdit::Width, v); });
  grooveUpper_ = lengthField("Top diameter");
  grooveUpper_->setOnChange([&store](std::optional<double> v) { editGroove(store, GrooveEdit::Upper, v); });
  grooveBottom_ = lengthField("Bottom diameter");
  grooveBottom_->setOnChange([&store](std::optional<double> v) { editGroove(store, GrooveEdit::Bottom, v); });
  grooveSummary_ = new ui::NoteLabel;
  groovePage_ =
      page({grooveInside_, insertWidth_, grooveWidth_, grooveUpper_, grooveBottom_, grooveSummary_});

  // Cutoff.
  transfer_ = new WrapCheck("Sub spindle grips the part (transfer)");
  transfer_->setOnChange([&store](bool on) { store.updateLathe([on](LatheOp& op) { op.transfer = on; }); });
  transferSec_ = new ui::NumberField("Transfer time", model::kSeconds);
  transferSec_->setUnit("sec");
  transferSec_->setDp(1);
  transferSec_->setOnChange([&store](std::optional<double> v) { editTransferSec(store, v); });
  cutoffSummary_ = new ui::NoteLabel;
  cutoffPage_ = page({transfer_, transferSec_, cutoffSummary_});

  // Threading.
  typeItIn_ = new ui::PlainButton("Type it in");
  connect(typeItIn_, &QPushButton::clicked, this, [&store] { typeItIn(store); });
  // Pressed, it gives way to the boxes it is for: the keys go to the first.
  ui::setFocusPlace(this, [this](QWidget* going) { return going == typeItIn_ ? majorDia_->box() : nullptr; });
  auto* typeRow = new QWidget;
  auto* typeLayout = new QHBoxLayout(typeRow);
  typeLayout->setContentsMargins(0, 0, 0, 0);
  typeLayout->addWidget(typeItIn_);
  typeLayout->addStretch(1);
  majorDia_ = lengthField("Major diameter");
  majorDia_->setOnChange([&store](std::optional<double> v) { editThread(store, ThreadEdit::MajorDia, v); });
  startZ_ = lengthField("Starts at Z");
  startZ_->setOnChange([&store](std::optional<double> v) { editThread(store, ThreadEdit::StartZ, v); });
  threadLen_ = lengthField("Thread length");
  threadLen_->setOnChange([&store](std::optional<double> v) { editThread(store, ThreadEdit::Length, v); });
  threadInside_ = new WrapCheck("Inside a bore (ID thread)");
  threadInside_->setOnChange([&store](bool on) { store.updateLathe([on](LatheOp& op) { op.inside = on; }); });
  threadPitch_ = new ui::NumberField("Threads per inch", model::kThreadsPerInch);
  threadPitch_->setAllowBlank(true);
  // This callback needs tpi_ from the last refresh to know whether the number means threads per
  // inch or a pitch in millimetres. Capturing this instead of the value keeps it up to date.
  threadPitch_->setOnChange([this](std::optional<double> v) { editThreadPitch(hub_.store(), v, tpi_); });
  threadPasses_ = new ui::NumberField("Passes", model::kCount);
  threadPasses_->setDp(0);
  threadPasses_->setAllowBlank(true);
  threadPasses_->setOnChange([&store](std::optional<double> v) { editThreadPasses(store, v); });
  threadSummary_ = new ui::NoteLabel;
  threadPage_ = page(
      {typeRow, majorDia_, startZ_, threadLen_, threadInside_, threadPitch_, threadPasses_, threadSummary_});

  // Drilling.
  drillDepth_ = lengthField("Depth to drill tip");
  drillDepth_->setOnChange([&store](std::optional<double> v) { editLatheHoleDepth(store, v); });
  drillCycle_ = new ui::SelectField("Drill cycle");
  drillCycle_->box()->setAccessibleName("Drill cycle");
  // This list is the same for every layer, so it is set once, unlike the profile choices, which
  // refresh sets again each time.
  drillCycle_->setOptions(kDrillCycles);
  drillCycle_->setOnChange([&store](const QString& v) {
    if (const auto c = records::drillCycleFromName(v.toStdString())) editDrillCycle(store, *c);
  });
  drillPeck_ = lengthField("Peck depth");
  drillPeck_->setAllowBlank(true);
  drillPeck_->setOnChange([&store](std::optional<double> v) { editPeckDepth(store, v); });
  drillPage_ =
      page({drillDepth_, drillCycle_, drillPeck_,
            new ui::NoteLabel("Drilled on the centerline. Set the drill size in the Tool section.")});
  // A page without controls, which refresh starts from, so a cycle with no page of its own would
  // show nothing.
  emptyPage_ = page({});
  tagValues();
}

// Builds the view model afresh on each call, so a reader sees the state of that moment and not
// that of the last refresh. The timing object lives until the end of the full expression, which
// covers the call that takes its raw pointer.
LatheSectionVM LatheSection::vmNow() const {
  return latheSectionVM(hub_.state(), hub_.activeLayerTiming().get(), casting_);
}

// Ties controls to the dotted name of the stored value they show and to a reader for it. Controls
// that edit the same value carry the same name, such as the two undercuts ticks or the roughing
// and facing stock diameters. The readers capture this and build a new view model when called, so
// they must not outlive the section.
void LatheSection::tagValues() {
  // The casting stock is the section's own, not stored: it has no tag.
  auto inLength = [this](auto pick) {
    return [this, pick]() -> ShownNumber {
      return inUnit(pick(vmNow()), model::unitOf(QuantityKind::Length, hub_.state().units));
    };
  };
  // The same for numbers that have no inch and millimetre form: the factor stays 1 and the caller
  // gives the decimals.
  auto plain = [this](int dp, auto pick) {
    return [this, dp, pick]() -> ShownNumber { return {pick(vmNow()), 1, dp}; };
  };
  using VM = const LatheSectionVM&;
  showsChoice(cycle_, "layer.lathe.cycle", [this] {
    return optionLabel(selectOptions(latheCycleChoices()), qs(records::latheCycleName(vmNow().cycle)));
  });
  showsNumber(g50_, "setup.g50", plain(0, [](VM vm) { return vm.g50; }));
  showsNumber(stockDia_, "setup.latheStock.radius", inLength([](VM vm) { return vm.rough.stockDia; }));
  showsNumber(stockLen_, "setup.latheStock.length", inLength([](VM vm) { return vm.rough.stockLen; }));
  showsNumber(doc_, "layer.lathe.doc", inLength([](VM vm) { return vm.rough.doc; }));
  showsNumber(allowance_, "layer.lathe.finishAllowance",
              inLength([](VM vm) { return vm.rough.finishAllowance; }));
  showsTick(undercuts_->box(), "layer.lathe.undercuts", [this] { return vmNow().rough.undercuts; });
  showsTick(contourPass_->box(), "layer.lathe.contourPass", [this] { return vmNow().rough.contourPass; });
  showsChoice(follow_, "layer.lathe.follows", [this] {
    const FinishVM f = vmNow().finish;
    return optionLabel(selectOptions(f.follow), qs(f.followValue));
  });
  showsTick(finishUndercuts_->box(), "layer.lathe.undercuts", [this] { return vmNow().finish.undercuts; });
  showsNumber(finishPasses_, "layer.lathe.passes", plain(0, [](VM vm) { return vm.finish.passes; }));
  showsNumber(faceDia_, "setup.latheStock.radius", inLength([](VM vm) { return vm.face.stockDia; }));
  showsNumber(facePasses_, "layer.lathe.passes", plain(0, [](VM vm) { return vm.face.passes; }));
  showsTick(grooveInside_->box(), "layer.lathe.inside", [this] { return vmNow().groove.inside; });
  showsNumber(insertWidth_, "layer.tool.diameter", inLength([](VM vm) { return vm.groove.insertWidth; }));
  // Takes a pointer to the member to read, and gives an empty value when the layer has no groove
  // box. Only the width is read this way, because the view model already holds the two diameters.
  auto groove = [](double GrooveBox::*size) {
    return [size](VM vm) { return vm.groove.box ? std::optional((*vm.groove.box).*size) : std::nullopt; };
  };
  showsNumber(grooveWidth_, "layer.lathe.grooveBox", inLength(groove(&GrooveBox::width)));
  showsNumber(grooveUpper_, "layer.lathe.grooveBox", inLength([](VM vm) { return vm.groove.upperDia; }));
  showsNumber(grooveBottom_, "layer.lathe.grooveBox", inLength([](VM vm) { return vm.groove.bottomDia; }));
  showsTick(transfer_->box(), "layer.lathe.transfer", [this] { return vmNow().cutoff.transfer; });
  showsNumber(transferSec_, "layer.lathe.transferSec", plain(1, [](VM vm) { return vm.cutoff.transferSec; }));
  // The multiplier turns the stored radius into the diameter shown: r = 0.25 with times 2 reads
  // 0.5. The start and length use 1. Without a thread line the value is empty.
  auto thread = [](double ThreadLine::*part, double times) {
    return [part, times](VM vm) {
      return vm.thread.line ? std::optional((*vm.thread.line).*part * times) : std::nullopt;
    };
  };
  showsNumber(majorDia_, "layer.lathe.thread", inLength(thread(&ThreadLine::r, 2)));
  showsNumber(startZ_, "layer.lathe.thread", inLength(thread(&ThreadLine::z0, 1)));
  showsNumber(threadLen_, "layer.lathe.thread", inLength(thread(&ThreadLine::len, 1)));
  showsTick(threadInside_->box(), "layer.lathe.inside", [this] { return vmNow().thread.inside; });
  // The decimals depend on the tool, 2 for threads per inch and 3 for a pitch in millimetres.
  // refresh makes the same choice for the box, so the two have to be changed together.
  showsNumber(threadPitch_, "layer.tool.pitch", [this] {
    const ThreadVM t = vmNow().thread;
    return ShownNumber{t.pitchValue, 1, t.tpi ? 2 : 3};
  });
  showsNumber(threadPasses_, "layer.lathe.threadPasses", plain(0, [](VM vm) { return vm.thread.passes; }));
  showsNumber(drillDepth_, "layer.holeDepth", inLength([](VM vm) { return vm.drill.holeDepth; }));
  showsChoice(drillCycle_, "layer.drillCycle",
              [this] { return optionLabel(kDrillCycles, cycleValue(vmNow().drill.cycle)); });
  showsNumber(drillPeck_, "layer.peckDepth", inLength([](VM vm) { return vm.drill.peckDepth; }));
}

// Puts the casting stock back to 0.1 in, both in the member and in the box. What is worked out
// from it follows at the next refresh.
void LatheSection::resetLocalState() {
  casting_ = 0.1;
  casting_field_->setValue(casting_);
}

// Writes one view model into the controls: first the parts common to the cycles, then the length
// units, then the page of the current cycle. Controls on the other pages keep their old values
// until their cycle is chosen. The timing pointer is used only during the call.
void LatheSection::refresh(const store::State& s, const estimate::LayerTiming* timing) {
  const LatheSectionVM vm = latheSectionVM(s, timing, casting_);
  const records::Units u = s.units;
  showIf(warning_, vm.warning.has_value());
  if (vm.warning) setText(warning_, qs(*vm.warning));
  cycle_->setValue(qs(records::latheCycleName(vm.cycle)));
  g50_->setPlaceholder(qs(vm.g50Placeholder));
  g50_->setValue(vm.g50);
  setText(g50Note_, qs(vm.g50Note));
  for (std::size_t i = 0; i < modeButtons_.size(); ++i) {
    QPushButton* b = modeButtons_[i];
    // Slots beyond the buttons of this cycle are hidden and skipped. The number of slots is the
    // upper limit, so a view model with more buttons than that would not show the rest.
    const bool on = i < vm.buttons.size();
    showIf(b, on);
    if (!on) continue;
    const ModeButtonVM& m = vm.buttons[i];
    modes_[i] = m.mode;
    setText(b, qs(m.label));
    ui::setPressedLook(b, m.pressed);
    setEnabledIf(b, m.enabled);
  }
  const bool rough = vm.cycle == LatheCycle::OdRough || vm.cycle == LatheCycle::IdRough;
  // The import button sits in the shared button row and not on the roughing page, so hiding the
  // page does not hide it. That is why the cycle is tested here as well.
  showIf(importCore_, rough && vm.rough.showCasting);
  ui::setPressedLook(importCore_, vm.rough.importPressed);
  setEnabledIf(importCore_, vm.rough.importEnabled);

  // The boxes of all pages change units here, not just those of the page in view, so a page shown
  // later is already right. It comes before the values are set below.
  for (ui::NumberField* f :
       {casting_field_, stockDia_, stockLen_, doc_, allowance_, faceDia_, insertWidth_, grooveWidth_,
        grooveUpper_, grooveBottom_, majorDia_, startZ_, threadLen_, drillDepth_, drillPeck_}) {
    setKind(f, QuantityKind::Length, u);
  }

  QWidget* current = emptyPage_;
  switch (vm.cycle) {
    case LatheCycle::OdRough:
    case LatheCycle::IdRough: {
      current = roughPage_;
      const RoughVM& r = vm.rough;
      showIf(casting_field_, r.showCasting);
      casting_field_->setValue(casting_);
      showIf(coreFromProfile_->parentWidget(), r.showCasting);
      setEnabledIf(coreFromProfile_, r.coreFromProfileEnabled);
      showIf(flip_, r.showFlip);
      showIf(castingNote_, r.showCastingNote);
      showIf(coredLine_, r.coredLine.has_value());
      showIf(coredNote_, r.coredLine.has_value());
      // The two texts are written only when there is a cored line; otherwise both labels were
      // hidden just above and their old text does not show.
      if (r.coredLine) {
        setText(coredLine_, qs(*r.coredLine));
        setText(coredNote_, qs(r.coredNote));
      }
      showIf(stockDia_, r.showStockFields);
      showIf(stockLen_, r.showStockFields);
      stockDia_->setLabel(qs(r.stockDiaLabel));
      stockDia_->setValue(r.stockDia);
      stockLen_->setValue(r.stockLen);
      showIf(noStock_, r.noStockNote.has_value());
      if (r.noStockNote) setText(noStock_, qs(*r.noStockNote));
      doc_->setValue(r.doc);
      allowance_->setValue(r.finishAllowance);
      undercuts_->setChecked(r.undercuts);
      contourPass_->setChecked(r.contourPass);
      setText(roughSummary_, qs(r.summary));
      showIf(roughWarn_, r.warning.has_value());
      if (r.warning) setText(roughWarn_, qs(*r.warning));
      break;
    }
    case LatheCycle::OdFinish:
    case LatheCycle::IdFinish: {
      current = finishPage_;
      const FinishVM& f = vm.finish;
      showIf(follow_, !f.follow.empty());
      showIf(followNote_, !f.follow.empty());
      std::vector<ui::SelectOption> options;
      for (const auto& o : f.follow) options.push_back({qs(o.value), qs(o.label)});
      // The options go in before the value, so the value is matched against the profiles of this
      // layer and not against an earlier list.
      follow_->setOptions(options);
      follow_->setValue(qs(f.followValue));
      setEnabledIf(follow_->box(), f.followEnabled);
      setText(followNote_, qs(f.followNote));
      finishUndercuts_->setChecked(f.undercuts);
      finishPasses_->setValue(f.passes);
      setText(finishSummary_, qs(f.summary));
      break;
    }
    case LatheCycle::Face:
      current = facePage_;
      showIf(faceDia_, vm.face.showStock);
      faceDia_->setValue(vm.face.stockDia);
      facePasses_->setValue(vm.face.passes);
      setText(faceSummary_, qs(vm.face.summary));
      break;
    case LatheCycle::Groove: {
      current = groovePage_;
      const GrooveVM& g = vm.groove;
      grooveInside_->setChecked(g.inside);
      insertWidth_->setValue(g.insertWidth);
      for (ui::NumberField* f : {grooveWidth_, grooveUpper_, grooveBottom_}) showIf(f, g.box.has_value());
      if (g.box) {
        grooveWidth_->setValue(g.box->width);
        grooveUpper_->setLabel(qs(g.upperLabel));
        grooveUpper_->setValue(g.upperDia);
        grooveBottom_->setValue(g.bottomDia);
        // The bottom lies within the top: past it there is no groove.
        ui::NumberField* small = g.inside ? grooveUpper_ : grooveBottom_;
        ui::NumberField* large = g.inside ? grooveBottom_ : grooveUpper_;
        small->setFloor(0);
        small->setCeiling(g.inside ? g.bottomDia : g.upperDia, true);
        large->setFloor(g.inside ? g.upperDia : g.bottomDia, true);
        large->setCeiling(model::kLength.hi);
      }
      setText(grooveSummary_, qs(g.summary));
      break;
    }
    case LatheCycle::Cutoff:
      current = cutoffPage_;
      transfer_->setChecked(vm.cutoff.transfer);
      // The time box shows only while the transfer is ticked, though its value is still kept up to
      // date below.
      showIf(transferSec_, vm.cutoff.transfer);
      transferSec_->setValue(vm.cutoff.transferSec);
      setText(cutoffSummary_, qs(vm.cutoff.summary));
      break;
    case LatheCycle::Thread: {
      current = threadPage_;
      const ThreadVM& t = vm.thread;
      // The boxes show before the button goes, so its keys have a place.
      for (ui::NumberField* f : {majorDia_, startZ_, threadLen_}) showIf(f, t.line.has_value());
      if (t.line) {
        // The line holds a radius, so it is doubled for the box: r = 0.25 shows 0.5.
        majorDia_->setValue(2 * t.line->r);
        startZ_->setLabel(qs(t.startLabel));
        startZ_->setValue(t.line->z0);
        threadLen_->setValue(t.line->len);
      }
      // Hides the whole row that holds the button, so no empty strip is left above the boxes.
      showIf(typeItIn_->parentWidget(), t.showTypeItIn);
      setEnabledIf(typeItIn_, t.typeItInEnabled);
      threadInside_->setChecked(t.inside);
      // Kept for the callback of the pitch box, which has to read a typed number in the sense
      // shown here. The label, unit, decimals and range change with it, and the value goes in
      // last, under the range that belongs to it.
      tpi_ = t.tpi;
      threadPitch_->setLabel(t.tpi ? "Threads per inch" : "Pitch");
      threadPitch_->setUnit(t.tpi ? "" : "mm");
      threadPitch_->setDp(t.tpi ? 2 : 3);
      threadPitch_->setRange(t.tpi ? model::kThreadsPerInch : model::kPitchMm);
      threadPitch_->setValue(t.pitchValue);
      threadPasses_->setPlaceholder(qs(t.passesPlaceholder));
      threadPasses_->setValue(t.passes);
      setText(threadSummary_, qs(t.summary));
      break;
    }
    case LatheCycle::Drill: {
      current = drillPage_;
      const LatheDrillVM& d = vm.drill;
      drillDepth_->setValue(d.holeDepth);
      drillCycle_->setValue(cycleValue(d.cycle));
      // The peck box shows only when the view model asks for it. Its placeholder and value are set
      // either way, so they are current when it appears.
      showIf(drillPeck_, d.showPeck);
      drillPeck_->setPlaceholder(qs(d.peckPlaceholder));
      drillPeck_->setValue(d.peckDepth);
      break;
    }
  }
  // Runs after the values are set, so a page that comes into view is already filled in. Going
  // through the whole list leaves only the current page showing, whichever one was there before.
  for (QWidget* p : pageList_) showIf(p, p == current);
}

}  // namespace quorrel::panels::operation
