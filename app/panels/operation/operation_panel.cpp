/*
 * Builds the panel that shows and edits the active layer and keeps it in step with the store. The
 * constructor lays out the blocks, with slots for those made on first need, and binds the state it
 * reads to refresh(). An edit goes from a box through an edit function to the store; the change
 * brings on refresh(), which computes a view model and writes it to the widgets. Readers
 * registered with the showsNumber, showsChoice and showsStored helpers compute their own through
 * vmNow(). Members for widgets in a slot or the speeds fold are set only when that part is built,
 * so refresh code reaches them behind need() or built().
 */
#include "app/panels/operation/operation_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "app/panels/operation/lathe_section.h"
#include "app/panels/operation/mill_sections.h"
#include "app/panels/operation/panel_kit.h"
#include "app/panels/operation/tool_section.h"
#include "app/panels/operation/wrap_check.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"

namespace quorrel::panels::operation {

using model::QuantityKind;

namespace {

// Inches are just the starting unit. refreshDepth puts in the current display unit with setKind,
// so a new length box made here also has to join one of the field lists there.
ui::NumberField* lengthField(const QString& label, QWidget* parent) {
  auto* f = new ui::NumberField(label, model::kLength, parent);
  f->setDisplayUnit(model::unitOf(QuantityKind::Length, records::Units::In));
  return f;
}

// The keys have to be names that records::drillCycleFromName knows, because the change handler
// ignores a key it can't turn into a cycle.
const std::vector<ui::SelectOption> kDrillCycles{
    {"g81", "G81 straight drill"}, {"g83", "G83 peck, full retract"}, {"g73", "G73 chip break"}};

}  // namespace

// The order of the calls is the order of the blocks on screen, slots included. Each build function
// sets the member that the line after it adds to the column, so those pairs must stay in order.
OperationPanel::OperationPanel(store::StoreHub& hub, QWidget* parent)
    : ui::ScaledPanel(kBaseWidth, parent), hub_(hub) {
  setObjectName("operationPanel");
  setAccessibleName("This operation");
  QWidget* content = this->content();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  buildHeader(content);
  col->addWidget(header_);
  // Each block is made in the panel: a block moved in from outside is
  // styled over again, all of it. Blocks that most layers never show are
  // made when a layer first shows them.
  latheSlot_.emplace(col, [this](QBoxLayout* slot) {
    lathe_ = new LatheSection(hub_, this->content());
    // A file chooser set before the first lathe layer was shown is handed on here, because there
    // was no lathe block to take it at that time.
    if (chooseCoreFile_) lathe_->setChooseCoreFile(chooseCoreFile_);
    slot->addWidget(lathe_);
  });
  mill_ = new MillSection(hub_, content);
  col->addWidget(mill_);
  pathsSlot_.emplace(col, [this](QBoxLayout* slot) {
    paths_ = new PathListSection(hub_, this->content());
    slot->addWidget(paths_);
  });
  holesSlot_.emplace(col, [this](QBoxLayout* slot) { buildHoles(slot); });
  tool_ = new ToolSection(hub_, content);
  col->addWidget(tool_);
  buildDepth();
  col->addWidget(depth_);
  cut_ = new CutSettingsSection(hub_, content);
  col->addWidget(cut_);
  buildSpeeds();
  col->addWidget(speedsFrame_);
  buildDescription();
  col->addWidget(description_);
  col->addStretch(1);
  relaxWidths(content);

  // One binding for everything the panel reads; Refs compare by identity.
  store::bind(
      hub_, this,
      [](store::StoreHub& h) {
        // A value that refresh() or a section reads from the state has to be part of this tuple.
        // If it is left out, a change to it alone brings no refresh and the panel goes on showing
        // the old value.
        const store::State& s = h.state();
        return std::make_tuple(store::activeSetup(s), store::activeLayer(s), h.activeLayerTiming(), s.mode,
                               s.units, s.page, s.calibrations, s.views, s.savedTools, s.pathShape);
      },
      [this](const auto&) { refresh(); });
  // The scale is not part of the store's state, so the binding above can't notice it. The header's
  // margins and font sizes are worked out with px() in refresh() and have to be set again.
  connect(this, &ui::ScaledPanel::scaleChanged, this, [this] { refresh(); });
}

void OperationPanel::buildHeader(QWidget* content) {
  header_ = new QFrame(content);
  header_->setProperty("role", "section");
  auto* col = new QVBoxLayout(header_);
  col->setContentsMargins(8, 6, 8, 6);
  col->setSpacing(2);
  // Children are made in place: one moved in from outside is styled over
  // again with all its own children.
  col->addWidget(ui::makeLabel("This operation", "note", header_));
  auto* line = new QWidget(header_);
  auto* lineLayout = new QHBoxLayout(line);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  name_ = new ui::ElidedLabel({}, line);
  name_->setAccessibleName("Layer name");
  ui::showsStored(name_, "layer.name", [this] { return qs(vmNow().layerName); });
  time_ = new QLabel(line);
  // By default a QLabel guesses the format and would render text that looks like markup.
  time_->setTextFormat(Qt::PlainText);
  time_->setAccessibleName("Layer time");
  // The name takes all the spare width and the time takes none, so a long name is shortened while
  // the time stays readable.
  lineLayout->addWidget(name_, 1);
  lineLayout->addWidget(time_);
  col->addWidget(line);
  // The hint's text depends on the layer and is filled in by refresh(). The locked note has fixed
  // text and is only shown or hidden.
  hint_ = new ui::NoteLabel({}, header_);
  locked_ = new ui::WarnLabel(qs(kLockedNote), header_);
  col->addWidget(hint_);
  col->addWidget(locked_);
}

// Called by holesSlot_ the first time a layer shows holes. Until then the members set here must
// not be used, which is why refreshHoles is called only inside the need() check.
void OperationPanel::buildHoles(QBoxLayout* slot) {
  holes_ = new ui::PanelSection("Holes", content());
  holesScale_ = new ui::WarnLabel(qs(kScaleFirst), holes_);
  holesScale_->setStyleSheet("font-weight: 600;");
  auto* buttons = new QWidget(holes_);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  pickHoles_ = new ui::PlainButton("Pick holes", buttons);
  pickHoles_->setToolTip("Click each hole on the print. Click a picked hole again to take it off.");
  // The same button starts and ends picking. Its pressed look is not changed here but follows from
  // the store in refreshHoles, so it stays right when picking ends some other way.
  connect(pickHoles_, &QPushButton::clicked, this, [this] { togglePickHoles(hub_.store()); });
  clearHoles_ = new ui::PlainButton("Clear holes", buttons);
  connect(clearHoles_, &QPushButton::clicked, this, [this] { hub_.store().clearFeatures(); });
  row->addWidget(pickHoles_);
  row->addWidget(clearHoles_);
  row->addStretch(1);
  picked_ = new ui::RichLine(holes_);
  ui::showsStored(picked_, "layer.holes", [this] {
    const auto picked = vmNow().holes.picked;
    return picked ? QString("%1 picked on the print").arg(*picked) : QString();
  });
  holeCount_ = new ui::NumberField("Number of holes", model::kCount, holes_);
  holeCount_->setDp(0);
  holeCount_->setOnChange([this](std::optional<double> v) { editHoleCount(hub_.store(), v); });
  // A count has no unit to convert, so it doesn't go through inUnit as the lengths do.
  showsNumber(holeCount_, "layer.holeCount", [this] { return ShownNumber{vmNow().holes.holeCount, 1, 0}; });
  holes_->addWidget(holesScale_);
  holes_->addWidget(buttons);
  holes_->addWidget(picked_);
  holes_->addWidget(holeCount_);
  slot->addWidget(holes_);
}

// Two slots share the section's body, one for the depth of a hole and one for the depth of a path.
// A layer needs one or the other, so the second is built only when a layer of that sort first
// shows up. After that, refreshDepth hides the one not in use.
void OperationPanel::buildDepth() {
  depth_ = new ui::PanelSection("Depth", content());
  // This is a reference to the hub's store, not a copy. The handlers below capture it and run long
  // after this function has returned, so the store has to outlive the panel's widgets.
  store::ProjectStore& store = hub_.store();
  holeDepthSlot_.emplace(depth_->body(), [this, &store](QBoxLayout* slot) {
    QWidget* in = slot->parentWidget();
    holeDepth_ = lengthField("Hole depth", in);
    holeDepth_->setOnChange([&store](std::optional<double> v) { editHoleDepth(store, v); });
    drillCycle_ = new ui::SelectField("Drill cycle", in);
    drillCycle_->box()->setAccessibleName("Drill cycle");
    drillCycle_->setOptions(kDrillCycles);
    drillCycle_->setOnChange([&store](const QString& v) {
      // A key that names no cycle leaves the layer as it is.
      if (const auto c = records::drillCycleFromName(v.toStdString())) editDrillCycle(store, *c);
    });
    deepWarn_ = new ui::WarnLabel(qs(kDeepHoleWarning), in);
    peck_ = lengthField("Peck depth", in);
    // Blank is a setting of its own and reaches editPeckDepth as an empty value. By the note shown
    // under the box it stands for a quarter of the drill diameter, so a 0.5 in drill pecks 0.125
    // in at a time.
    peck_->setAllowBlank(true);
    peck_->setOnChange([&store](std::optional<double> v) { editPeckDepth(store, v); });
    pecks_ = new ui::RichLine(in);
    pecks_->setProperty("role", "note");
    pecks_->setWordWrap(true);
    groupNote_ = new ui::NoteLabel({}, in);
    for (QWidget* w :
         std::initializer_list<QWidget*>{holeDepth_, drillCycle_, deepWarn_, peck_, pecks_, groupNote_})
      slot->addWidget(w);
    showsNumber(holeDepth_, "layer.holeDepth", [this] { return inLength(vmNow().depth.holeDepth); });
    showsChoice(drillCycle_, "layer.drillCycle", [this] {
      // Gives the label the user sees rather than the stored key: g83 reads as "G83 peck, full
      // retract".
      return optionLabel(kDrillCycles, qs(records::drillCycleName(vmNow().depth.cycle)));
    });
    showsNumber(peck_, "layer.peckDepth", [this] { return inLength(vmNow().depth.peckDepth); });
  });
  pathDepthSlot_.emplace(depth_->body(), [this, &store](QBoxLayout* slot) {
    totalDepth_ = lengthField("Total depth", slot->parentWidget());
    totalDepth_->setOnChange([&store](std::optional<double> v) { editTotalDepth(store, v); });
    depthPerPass_ = lengthField("Depth per pass", slot->parentWidget());
    // Leaving the box blank means the whole depth is cut at once, as the placeholder says.
    depthPerPass_->setAllowBlank(true);
    depthPerPass_->setPlaceholder("1 pass");
    depthPerPass_->setOnChange([&store](std::optional<double> v) { editDepthPerPass(store, v); });
    slot->addWidget(totalDepth_);
    slot->addWidget(depthPerPass_);
    showsNumber(totalDepth_, "layer.totalDepth", [this] { return inLength(vmNow().depth.totalDepth); });
    showsNumber(depthPerPass_, "layer.depthPerPass", [this] { return inLength(vmNow().depth.depthPerPass); });
  });
}

void OperationPanel::buildSpeeds() {
  auto* frame = new ui::PanelSection("Speeds and feeds", content());
  speedsFrame_ = frame;
  // The fold inside carries the same heading, which would otherwise show twice.
  frame->title()->hide();
  // "Speeds and feeds" in semibold, then "(set for you)" in soft ink.
  auto* fold = new ui::CollapsibleSection("Speeds and feeds");
  fold->setAside("(set for you)");
  fold->setOpen(false);
  frame->addWidget(fold);
  speeds_ = fold;
  // The speed boxes don't exist until the fold is first opened. refresh() asks speeds_->built()
  // before it touches them, and any other use of sfm_, chip_ and the rest needs the same check.
  fold->buildOnFirstOpen([this, fold] {
    store::ProjectStore& store = hub_.store();
    QWidget* in = fold->body()->parentWidget();
    sfm_ = new ui::NumberField("Surface speed", model::kSurfaceSpeed, in);
    sfm_->setAllowBlank(true);
    sfm_->setOnChange([&store](std::optional<double> v) { editSfm(store, v); });
    pitchLine_ = new ui::NoteLabel("Feed follows the thread pitch: RPM x pitch.", in);
    chip_ = new ui::NumberField("Feed per tooth", model::kChipLoad, in);
    chip_->setAllowBlank(true);
    chip_->setOnChange([&store](std::optional<double> v) { editChipLoad(store, v); });
    // Blank and 0 both mean the full feed: a 0 % feed would quote no cutting.
    feedOverride_ = new ui::NumberField("Feed override", model::kPercent, in);
    feedOverride_->setUnit("%");
    feedOverride_->setDp(0);
    feedOverride_->setBlankValue(100);
    feedOverride_->setPlaceholder("100");
    feedOverride_->setOnChange([this, &store](std::optional<double> v) {
      editFeedOverride(store, v);
      // If the edit leaves the stored value as it was, no refresh follows to replace the typed
      // text, so the handler rewrites the box itself. The test is written as "not above zero" and
      // so takes in negative numbers too.
      if (v && !(*v > 0)) {
        // A typed 0 stands for the full feed: the box empties to its "100".
        feedOverride_->setValue(std::nullopt);
        // Comes after the clearing call, so the box ends on what feedOverrideFromEdit makes of the
        // entry and not on the typed 0.
        feedOverride_->setValue(feedOverrideFromEdit(v));
      }
    });
    rpm_ = new ui::Readout("Spindle speed", in);
    rpm_->setUnit("RPM");
    rpmLathe_ = new ui::Readout("Spindle at largest dia", in);
    rpmLathe_->setUnit("RPM");
    feed_ = new ui::Readout("Feed", in);
    const QList<QWidget*> body{sfm_, pitchLine_, chip_, feedOverride_, rpm_, rpmLathe_, feed_};
    showsNumber(sfm_, "layer.sfmOverride", [this] {
      return inUnit(vmNow().speeds.sfm, model::unitOf(QuantityKind::Speed, hub_.state().units));
    });
    showsNumber(chip_, "layer.chipLoadOverride", [this] {
      return inUnit(vmNow().speeds.chipLoad, model::unitOf(QuantityKind::Chip, hub_.state().units));
    });
    showsNumber(feedOverride_, "layer.feedOverridePct", [this] {
      return ShownNumber{vmNow().speeds.feedOverridePct, 1, 0};
    });
    for (QWidget* w : body) fold->addWidget(w);
    // The constructor's relaxWidths call ran before these boxes existed, so they need one of their
    // own.
    relaxWidths(fold);
    const store::State& s = hub_.state();
    // refresh() passed these boxes over while the fold was closed. Without this call they would
    // open empty and stay so until the next change in the store.
    refreshSpeeds(operationPanelVM(s, hub_.activeLayerTiming().get()).speeds, s.units);
  });
}

void OperationPanel::buildDescription() {
  description_ = new ui::PanelSection("Description", content());
  layerName_ = new ui::TextField("Shown in the operations list", description_);
  layerName_->box()->setAccessibleName("Shown in the operations list");
  layerName_->setOnChange([this](const QString& text) { editLayerName(hub_.store(), text.toStdString()); });
  ui::showsStored(layerName_->box(), "layer.name", [this] { return qs(vmNow().description.name); });
  description_->addWidget(layerName_);
  // The same split as in buildDepth: hole layers get a hole readout, the others a path length and
  // a number of passes.
  holesOutSlot_.emplace(description_->body(), [this](QBoxLayout* slot) {
    holesOut_ = new ui::Readout("Holes", slot->parentWidget());
    ui::showsStored(holesOut_->valueLabel(), "layer.holes",
                    [this] { return qs(vmNow().description.holesText); });
    slot->addWidget(holesOut_);
  });
  pathOutSlot_.emplace(description_->body(), [this](QBoxLayout* slot) {
    pathLength_ = new ui::Readout("Path length", slot->parentWidget());
    passes_ = new ui::Readout("Passes", slot->parentWidget());
    ui::showsStored(passes_->valueLabel(), "layer.passes",
                    [this] { return qs(vmNow().description.passesText); });
    slot->addWidget(pathLength_);
    slot->addWidget(passes_);
  });
  cutRapid_ = new ui::NoteLabel({}, description_);
  description_->addWidget(cutRapid_);
}

// Computes the whole view model from the state as it is now, so a reader gets current values even
// between two refreshes. refresh() makes one of its own and passes its parts on instead of calling
// this for each field.
OperationPanelVM OperationPanel::vmNow() const {
  return operationPanelVM(hub_.state(), hub_.activeLayerTiming().get());
}

ShownNumber OperationPanel::inLength(std::optional<double> value) const {
  return inUnit(value, model::unitOf(QuantityKind::Length, hub_.state().units));
}

// Works from a single view model, so all blocks show the same moment. Most sections are refreshed
// only while shown; a hidden one may hold old values, but it is refreshed in the same pass that
// shows it again.
void OperationPanel::refresh() {
  const store::State& s = hub_.state();
  // Held in a variable because the raw pointer taken from it is used further down, by the lathe
  // and cut sections.
  const auto timingRef = hub_.activeLayerTiming();
  const estimate::LayerTiming* timing = timingRef.get();
  const OperationPanelVM vm = operationPanelVM(s, timing);
  const records::Units u = s.units;
  const auto layer = store::activeLayer(s);
  // With no active layer the id is empty, so going from a layer to none also counts as a change
  // and clears the boxes.
  const std::string layerId = layer ? layer->id : std::string();
  if (layerId != shownLayerId_) {
    // Another layer: its lathe block starts over, and every box drops what
    // was typed for the old one (a refused text too, where the new layer
    // holds the same value).
    shownLayerId_ = layerId;
    if (lathe_) lathe_->resetLocalState();
    // findChildren searches the whole tree, so the boxes inside the sections are reached as well
    // as the panel's own. It has to run before the values are set below, or the new layer's
    // numbers would go into boxes still tied to the old one.
    for (ui::NumberField* field : findChildren<ui::NumberField*>()) field->setRecord(qs(layerId));
  }

  // Header.
  header_->layout()->setContentsMargins(px(8), px(6), px(8), px(6));
  name_->setText(qs(vm.layerName));
  name_->setToolTip(ui::plainTip(qs(vm.layerName)));
  setSheet(name_, QString("font-size: %1px; font-weight: 600;").arg(px(14)));
  setText(time_, qs(vm.timeText));
  setSheet(time_, QString("font-size: %1px; font-weight: 600; color: %2;")
                      .arg(px(16))
                      .arg(vm.layerColor.empty() ? ui::hex(ui::Token::Ink) : qs(vm.layerColor)));
  showIf(hint_, vm.hint.has_value());
  if (vm.hint) setText(hint_, qs(*vm.hint));
  showIf(locked_, vm.locked);

  // need() builds the block the first time it is asked for with true and tells whether it exists.
  // The inner showIf still has to run with false: once a lathe layer has been shown, a mill layer
  // must hide the block again.
  if (latheSlot_->need(vm.lathe)) {
    showIf(lathe_, vm.lathe);
    if (vm.lathe) lathe_->refresh(s, timing);
  }
  showIf(mill_, vm.showMill());
  if (vm.showMill()) mill_->refresh(s);
  // showMill() is tested first, so the path list is not computed for other layers. A mill layer
  // without path cards doesn't cause the section to be built.
  const bool anyPath = vm.showMill() && !pathListVM(s).cards.empty();
  if (pathsSlot_->need(anyPath)) {
    showIf(paths_, anyPath);
    if (anyPath) paths_->refresh(s);
  }
  showIf(cut_, vm.showMill());
  if (vm.showMill()) cut_->refresh(s, timing);
  if (holesSlot_->need(vm.showHoles())) {
    showIf(holes_, vm.showHoles());
    if (vm.showHoles()) refreshHoles(vm.holes);
  }
  tool_->refresh(s);
  showIf(depth_, vm.showDepth());
  if (vm.showDepth()) refreshDepth(vm, u);
  if (speeds_->built()) refreshSpeeds(vm.speeds, u);
  refreshDescription(vm.description);
}

void OperationPanel::refreshHoles(const HoleBlockVM& h) {
  showIf(holesScale_, h.scaleWarn);
  ui::setPressedLook(pickHoles_, h.pickPressed);
  setEnabledIf(pickHoles_, h.pickEnabled);
  showIf(clearHoles_, h.showClear);
  setEnabledIf(clearHoles_, h.clearEnabled);
  showIf(picked_, h.picked.has_value());
  if (h.picked)
    picked_->setSpans({{std::to_string(*h.picked), true, ""}, {" picked on the print", false, ""}});
  // The count can be typed only while picked is empty. A picked value of 12 shows "12 picked on
  // the print" and hides the box; so does a picked value of 0, because presence is tested and not
  // size.
  showIf(holeCount_, !h.picked.has_value());
  holeCount_->setValue(h.holeCount);
}

void OperationPanel::refreshDepth(const OperationPanelVM& vm, records::Units u) {
  const DepthBlockVM& d = vm.depth;
  if (holeDepthSlot_->need(d.hole)) {
    // The unit is set before the values, so the numbers below appear in the current display units.
    for (ui::NumberField* f : {holeDepth_, peck_}) setKind(f, QuantityKind::Length, u);
    showIf(holeDepth_, d.hole);
    holeDepth_->setLabel(qs(d.holeDepthLabel));
    holeDepth_->setValue(d.holeDepth);
    // Once built, this block is also run for path layers, and then everything in it has to be
    // hidden. That is why each of its flags is joined with d.hole.
    showIf(drillCycle_, d.hole && d.drill);
    drillCycle_->setValue(qs(records::drillCycleName(d.cycle)));
    showIf(deepWarn_, d.hole && d.deepWarn);
    showIf(peck_, d.hole && d.showPeck);
    peck_->setPlaceholder(qs(d.peckPlaceholder));
    peck_->setValue(d.peckDepth);
    showIf(pecks_, d.hole && d.showPeck);
    pecks_->setSpans(
        {{std::to_string(d.pecks), true, ""},
         {" pecks per hole. Blank uses a quarter of the drill diameter. Retracts and reversals are in "
          "the Rapid time.",
          false, ""}});
    showIf(groupNote_, d.hole);
    setText(groupNote_, qs(d.note));
  }
  // The mirror of the block above: for a hole layer it runs only if a path layer has built it
  // before, and then just to hide its boxes.
  if (pathDepthSlot_->need(!d.hole)) {
    for (ui::NumberField* f : {totalDepth_, depthPerPass_}) setKind(f, QuantityKind::Length, u);
    showIf(totalDepth_, !d.hole);
    totalDepth_->setValue(d.totalDepth);
    showIf(depthPerPass_, !d.hole);
    depthPerPass_->setValue(d.depthPerPass);
  }
}

void OperationPanel::refreshSpeeds(const SpeedsVM& sp, records::Units u) {
  setKind(sfm_, QuantityKind::Speed, u);
  sfm_->setPlaceholder(qs(sp.sfmPlaceholder));
  sfm_->setValue(sp.sfm);
  // A tap's feed is fixed by its thread: 500 RPM at a pitch of 0.05 in gives 25 in per minute.
  // Feed per tooth and the override have nothing to set then, so the note takes their place.
  showIf(pitchLine_, sp.pitchFeed);
  showIf(chip_, !sp.pitchFeed);
  showIf(feedOverride_, !sp.pitchFeed);
  chip_->setLabel(qs(sp.feedPerLabel));
  // Decimals and factor come from the display units but the unit's text comes from the view model,
  // so they are set one by one here and not through setKind.
  const auto& chipUnit = model::unitOf(QuantityKind::Chip, u);
  chip_->setDp(chipUnit.dp);
  chip_->setFactor(chipUnit.factor);
  chip_->setUnit(qs(sp.feedPerUnit));
  chip_->setPlaceholder(qs(sp.chipPlaceholder));
  chip_->setValue(sp.chipLoad);
  feedOverride_->setValue(sp.feedOverridePct);
  // The choice of readout hangs on the exact wording of the label. If the view model's "Spindle
  // speed" were reworded without this line, each layer would show its speed under "Spindle at
  // largest dia".
  const bool largestDia = sp.rpmLabel != "Spindle speed";
  showIf(rpm_, !largestDia);
  showIf(rpmLathe_, largestDia);
  ui::Readout* rpm = largestDia ? rpmLathe_ : rpm_;
  rpm->setValue(qs(sp.rpmText));
  // An empty value is passed on when there is no warning, so one left by an earlier refresh is
  // taken away.
  rpm->setWarn(sp.rpmWarn ? std::optional<QString>(qs(*sp.rpmWarn)) : std::nullopt);
  feed_->setValue(qs(sp.feedText));
  feed_->setUnit(qs(sp.feedUnit));
  feed_->setWarn(sp.feedWarn ? std::optional<QString>(qs(*sp.feedWarn)) : std::nullopt);
}

void OperationPanel::refreshDescription(const DescriptionVM& ds) {
  layerName_->setValue(qs(ds.name));
  if (holesOutSlot_->need(ds.hole)) {
    showIf(holesOut_, ds.hole);
    holesOut_->setValue(qs(ds.holesText));
  }
  if (pathOutSlot_->need(!ds.hole)) {
    showIf(pathLength_, !ds.hole);
    pathLength_->setValue(qs(ds.pathLengthText));
    pathLength_->setUnit(qs(ds.lengthUnit));
    showIf(passes_, !ds.hole);
    passes_->setValue(qs(ds.passesText));
  }
  // Without a line the note is hidden and keeps its old text, which is replaced before it is seen
  // again.
  showIf(cutRapid_, ds.cutRapidLine.has_value());
  if (ds.cutRapidLine) setText(cutRapid_, qs(*ds.cutRapidLine));
}

}  // namespace quorrel::panels::operation
