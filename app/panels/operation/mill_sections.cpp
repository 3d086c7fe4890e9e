/*
 * Builds and refreshes the milling blocks of the operation panel: the cut and its drawing buttons,
 * the cut settings with their entry fold, and a card for each path. In refresh, a view model is
 * computed from the store state and copied into the widgets; edits go the other way, from widget
 * callbacks to store actions through the shared hub. Settings and fold contents are made late, so
 * refresh must cope with widgets that do not exist yet. A fold built on first opening calls
 * refresh again where its contents depend on the state.
 */
#include "app/panels/operation/mill_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "app/estimate/mill_path.h"
#include "app/panels/operation/operation_panel_vm.h"
#include "app/panels/operation/panel_kit.h"
#include "app/panels/operation/wrap_check.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"

namespace quorrel::panels::operation {

using model::QuantityKind;
using records::MillCut;

namespace {

// The option's value is the cut's record name, so the change handler can turn it back with
// millCutFromName.
QString cutValue(MillCut c) { return qs(records::millCutName(c)); }

// These strings must match the values in kFacePaths and the comparisons in the change handler.
// Hand leaves the switch and shares the final return, so the function has a result whatever it is
// given.
QString faceValue(FacePathChoice c) {
  switch (c) {
    case FacePathChoice::Auto:
      return "auto";
    case FacePathChoice::H:
      return "h";
    case FacePathChoice::V:
      return "v";
    case FacePathChoice::Hand:
      break;
  }
  return "hand";
}

const std::vector<ui::SelectOption> kFacePaths{{"auto", "Worked out, along the longest side"},
                                               {"h", "Worked out, left to right"},
                                               {"v", "Worked out, up and down"},
                                               {"hand", "I will draw it"}};

std::vector<ui::SelectOption> cutOptions() {
  std::vector<ui::SelectOption> cuts;
  for (const auto& c : estimate::millCutTypes) cuts.push_back({cutValue(c.cut), qs(c.label)});
  return cuts;
}

std::vector<ui::SelectOption> entryOptions() {
  std::vector<ui::SelectOption> kinds;
  for (const auto& e : estimate::entryKinds)
    kinds.push_back({qs(records::millEntryName(e.entry)), qs(e.label)});
  return kinds;
}

// Gives a length in the user's length unit for a widget's tag. An absent value is passed along as
// absent and not turned into zero.
ShownNumber inLength(std::optional<double> value, const store::State& s) {
  return inUnit(value, model::unitOf(QuantityKind::Length, s.units));
}

// A row of buttons that wraps, made in place under `parent`; the buttons go
// under the layout's widget.
ui::FlowLayout* buttonRow(QWidget* parent) {
  // The holder widget belongs to `parent`, and callers reach it through parentWidget() to add
  // buttons and to place the row in a section.
  auto* flow = new ui::FlowLayout(new QWidget(parent), 4, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  return flow;
}

}  // namespace

// ---- Mill ------------------------------------------------------------------------

MillSection::MillSection(store::StoreHub& hub, QWidget* parent)
    : ui::PanelSection("Mill", parent), hub_(hub) {
  // Children are made in place: one moved in from outside is styled over
  // again with all its own children.
  cut_ = new ui::SelectField("Cut", this);
  cut_->box()->setAccessibleName("Cut");
  cut_->setOptions(cutOptions());
  // The tag computes its text from the store when asked, not from the box, so it gives the state's
  // value even if the box has not been refreshed.
  showsChoice(cut_, "layer.millOp.cut",
              [this] { return optionLabel(cutOptions(), cutValue(millSectionVM(hub_.state()).cut)); });
  cut_->setOnChange([this](const QString& v) {
    // A name that is not a known cut gives no value, and the edit is dropped without touching the
    // store.
    if (const auto cut = records::millCutFromName(v.toStdString())) setMillCut(hub_.store(), *cut);
  });
  addWidget(cut_);

  facePath_ = new ui::SelectField("Face path", this);
  facePath_->box()->setAccessibleName("Face path");
  facePath_->setOptions(kFacePaths);
  showsChoice(facePath_, "layer.autoFace",
              [this] { return optionLabel(kFacePaths, faceValue(millSectionVM(hub_.state()).facePath)); });
  facePath_->setOnChange([this](const QString& v) {
    // Anything other than the three worked-out choices counts as drawing by hand, which mirrors
    // the fallback in faceValue.
    const FacePathChoice c = v == "auto" ? FacePathChoice::Auto
                             : v == "h"  ? FacePathChoice::H
                             : v == "v"  ? FacePathChoice::V
                                         : FacePathChoice::Hand;
    chooseFacePath(hub_.store(), c);
  });
  addWidget(facePath_);
  // The first two labels start empty and get their words in refresh. The scale warning has fixed
  // words, so refresh only shows or hides it.
  faceLine_ = new ui::NoteLabel({}, this);
  faceWarn_ = new ui::WarnLabel({}, this);
  scaleWarn_ = new ui::WarnLabel(qs(kScaleFirst), this);
  addWidget(faceLine_);
  addWidget(faceWarn_);
  addWidget(scaleWarn_);

  ui::FlowLayout* flow = buttonRow(this);
  QWidget* row = flow->parentWidget();
  trace_ = new ui::PlainButton("Draw path", row);
  trace_->setToolTip(
      "Trace with lines and arcs. Press Enter to end the chain, or click the first point again to "
      "close it.");
  connect(trace_, &QPushButton::clicked, this, [this] { toggleTrace(hub_.store()); });
  flow->addWidget(trace_);
  // The order matters: refresh pairs these buttons with the view model's shapes by position, while
  // the labels stay as given here. A different order would put the pressed look on the wrong
  // button.
  for (const auto& [label, shape] :
       {std::pair{"Box", store::PathShape::Box}, std::pair{"Circle", store::PathShape::Circle},
        std::pair{"Freehand", store::PathShape::Freehand}}) {
    auto* b = new ui::PlainButton(label, row);
    // The shape is captured by value, as the loop's pair is gone by the time of a click.
    connect(b, &QPushButton::clicked, this, [this, shape] { toggleShape(hub_.store(), shape); });
    shapes_.push_back(b);
    flow->addWidget(b);
  }
  deleteLast_ = new ui::PlainButton("Delete path", row);
  connect(deleteLast_, &QPushButton::clicked, this, [this] { deleteLastPath(hub_.store()); });
  flow->addWidget(deleteLast_);
  addWidget(row);

  how_ = new ui::HowThisWorks("How this works", this);
  // The note is made on first opening and filled by the refresh that follows. howText_ must be set
  // before that call, since refresh skips a null one and the fold would open empty.
  how_->buildOnFirstOpen([this] {
    howText_ = new ui::NoteLabel;
    how_->addWidget(howText_);
    refresh(hub_.state());
  });
  addWidget(how_);
}

// Copies one view model, taken once at the top, into the widgets, so what is shown together comes
// from the same state.
void MillSection::refresh(const store::State& s) {
  const MillSectionVM vm = millSectionVM(s);
  cut_->setValue(cutValue(vm.cut));
  showIf(facePath_, vm.showFacePath);
  facePath_->setValue(faceValue(vm.facePath));
  showIf(faceLine_, vm.faceLine.has_value());
  // Text is set only when there is some. A hidden label may keep its old words, which are replaced
  // before it is needed again.
  if (vm.faceLine) setText(faceLine_, qs(*vm.faceLine));
  showIf(faceWarn_, vm.faceWarn.has_value());
  if (vm.faceWarn) setText(faceWarn_, qs(*vm.faceWarn));
  showIf(scaleWarn_, vm.scaleWarn);
  setText(trace_, qs(vm.traceLabel));
  ui::setPressedLook(trace_, vm.tracePressed);
  setEnabledIf(trace_, vm.drawEnabled);
  // The two lists may differ in length. A button with no entry in the view model is hidden, and
  // the loop never reads past the end of vm.shapes.
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const ShapeButtonVM* b = i < vm.shapes.size() ? &vm.shapes[i] : nullptr;
    showIf(shapes_[i], b != nullptr);
    if (!b) continue;
    ui::setPressedLook(shapes_[i], b->pressed);
    setEnabledIf(shapes_[i], vm.drawEnabled);
  }
  showIf(deleteLast_, vm.deleteLabel.has_value());
  if (vm.deleteLabel) setText(deleteLast_, qs(*vm.deleteLabel));
  deleteLast_->setToolTip(qs(vm.deleteTooltip));
  setEnabledIf(deleteLast_, vm.deleteEnabled);
  // Null until the fold is first opened.
  if (howText_) setText(howText_, qs(vm.howText));
}

// ---- cut settings ------------------------------------------------------------------

ui::NumberField* CutSettingsSection::field(const QString& label, MillField key) {
  // The same key picks the allowed range and the setting that is edited, so a field cannot be
  // given the limits of another. It is made without a parent and gets one when added to a layout
  // or fold.
  auto* f = new ui::NumberField(label, millFieldRange(key));
  f->setOnChange([this, key](std::optional<double> v) { editMillField(hub_.store(), key, v); });
  return f;
}

CutSettingsSection::CutSettingsSection(store::StoreHub& hub, QWidget* parent)
    : ui::PanelSection("Contour", parent), hub_(hub) {
  // This note and the button under it stand in for the settings on a cut that has none. Changing
  // the cut to Contour is the way on from there.
  notUsed_ = ui::makeLabel("Not used on a Center line cut.", "soft", this);
  notUsed_->setWordWrap(true);
  ui::FlowLayout* flow = buttonRow(this);
  toContour_ = new ui::PlainButton("Change the cut to Contour", flow->parentWidget());
  connect(toContour_, &QPushButton::clicked, this, [this] { changeCutToContour(hub_.store()); });
  flow->addWidget(toContour_);
  addWidget(notUsed_);
  addWidget(flow->parentWidget());

  // Placed after the note and button so the settings come below them. Nothing is built here: the
  // slot calls buildSettings when refresh first meets a cut that has settings.
  settingsSlot_.emplace(body(), [this](QBoxLayout* slot) { buildSettings(slot); });
}

// Runs once, from the slot. Fields for both contour and area cuts are made together, and refresh
// shows the ones that fit the current cut, so changing the cut later needs no new widgets.
void CutSettingsSection::buildSettings(QBoxLayout* slot) {
  settings_ = new QWidget(this);
  auto* col = new QVBoxLayout(settings_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  passes_ = field("Passes", MillField::SidePasses);
  passes_->setDp(0);
  passes_->setBlankValue(1);
  stepover_ = field("Step-over", MillField::Stepover);
  stepoverPct_ = field("Step-over, % of tool dia", MillField::StepoverPct);
  stepoverPct_->setUnit("%");
  stepoverPct_->setDp(1);
  finish_ = field("Finish passes", MillField::FinishPasses);
  finish_->setDp(0);
  stock_ = field("Stock to leave", MillField::StockToLeave);
  link_ = field("Added for linking moves", MillField::LinkPct);
  link_->setUnit("%");
  link_->setDp(0);
  flip_ = new WrapCheck("Cutter on the right of the direction traced");
  // The tick is captured by value and written inside changeMillOp, which hands over the layer's
  // milling record to change.
  flip_->setOnChange(
      [this](bool on) { changeMillOp(hub_.store(), [on](records::MillOp& op) { op.flip = on; }); });
  chipThin_ = new WrapCheck("Raise the feed for chip thinning");
  chipThin_->setOnChange(
      [this](bool on) { changeMillOp(hub_.store(), [on](records::MillOp& op) { op.chipThin = on; }); });
  warning_ = new ui::WarnLabel;
  warning_->setStyleSheet("font-weight: 600;");
  // The last figure in each plain ShownNumber repeats the decimals given to the field by setDp, 0
  // for passes and 1 for the step-over percent. Change the two together, or the tag and the field
  // will differ.
  showsNumber(passes_, "layer.millOp.sidePasses", [this] { return ShownNumber{vmNow().sidePasses, 1, 0}; });
  showsNumber(stepover_, "layer.millOp.stepover",
              [this] { return inLength(vmNow().stepover, hub_.state()); });
  showsNumber(stepoverPct_, "layer.millOp.stepoverPct", [this] {
    return ShownNumber{vmNow().stepoverPct, 1, 1};
  });
  showsNumber(finish_, "layer.millOp.finishPasses", [this] {
    return ShownNumber{vmNow().finishPasses, 1, 0};
  });
  showsNumber(stock_, "layer.millOp.stockToLeave",
              [this] { return inLength(vmNow().stockToLeave, hub_.state()); });
  showsNumber(link_, "layer.millOp.linkPct", [this] { return ShownNumber{vmNow().linkPct, 1, 0}; });
  showsTick(flip_->box(), "layer.millOp.flip", [this] { return vmNow().flip; });
  showsTick(chipThin_->box(), "layer.millOp.chipThin", [this] { return vmNow().chipThin; });
  // The order of this list is the order from top to bottom in the panel.
  for (QWidget* w : std::initializer_list<QWidget*>{passes_, stepover_, stepoverPct_, finish_, stock_, link_,
                                                    flip_, chipThin_, warning_}) {
    col->addWidget(w);
  }

  // The title in semibold, and what the entry adds to the time read on
  // from it in soft ink.
  entry_ = new ui::CollapsibleSection("Entry");
  entry_->setAside({});
  entry_->setOpen(false);
  // The entry fields stay null until the fold is first opened, so code outside this function must
  // check built() before using them.
  entry_->buildOnFirstOpen([this] {
    entryKind_ = new ui::SelectField("Entry at each depth");
    entryKind_->box()->setAccessibleName("Entry at each depth");
    entryKind_->setOptions(entryOptions());
    showsChoice(entryKind_, "layer.millOp.entry",
                [this] { return optionLabel(entryOptions(), qs(records::millEntryName(vmNow().entry))); });
    entryKind_->setOnChange([this](const QString& v) {
      if (const auto e = records::millEntryFromName(v.toStdString())) {
        // An unknown name has already been turned away, so the optional captured here holds a
        // value.
        changeMillOp(hub_.store(), [e](records::MillOp& op) { op.entry = e; });
      }
    });
    plunge_ = field("Entry feed, % of cutting feed", MillField::PlungePct);
    plunge_->setUnit("%");
    plunge_->setDp(0);
    ramp_ = field("Ramp or helix angle", MillField::RampDeg);
    ramp_->setUnit("deg");
    ramp_->setDp(1);
    lead_ = field("Lead-in and lead-out, each", MillField::LeadIn);
    showsNumber(plunge_, "layer.millOp.plungePct", [this] { return ShownNumber{vmNow().plungePct, 1, 0}; });
    showsNumber(ramp_, "layer.millOp.rampDeg", [this] { return ShownNumber{vmNow().rampDeg, 1, 1}; });
    showsNumber(lead_, "layer.millOp.leadIn", [this] { return inLength(vmNow().leadIn, hub_.state()); });
    const QList<QWidget*> made{entryKind_, plunge_, ramp_, lead_};
    for (QWidget* w : made) entry_->addWidget(w);
    // The slot relaxes widths once, just after buildSettings. These fields come later than that
    // and need a call of their own.
    relaxWidths(entry_);
    // Earlier refreshes passed over the entry fields because they did not exist. This one gives
    // them their values, units and visibility as the fold opens.
    refresh(hub_.state(), hub_.activeLayerTiming().get());
  });
  col->addWidget(entry_);
  how_ = new ui::HowThisWorks;
  // No lines are made here. The refresh sees the open fold and adds as many as the explanation
  // has.
  how_->buildOnFirstOpen([this] { refresh(hub_.state(), hub_.activeLayerTiming().get()); });
  col->addWidget(how_);
  // The slot looks for widgets in its layout once this function returns, so the block has to be
  // added here to be shown and given its Tab stops.
  slot->addWidget(settings_);
}

// Works the view model out again for a tag. It is separate from the one in refresh, so a tag may
// be read at any time between refreshes.
CutSettingsVM CutSettingsSection::vmNow() const {
  return cutSettingsVM(hub_.state(), hub_.activeLayerTiming().get());
}

// Goes from the outside in: title and note first, then the settings if the cut has them, then the
// two folds if they have been built. The early returns keep it off widgets that are still null.
void CutSettingsSection::refresh(const store::State& s, const estimate::LayerTiming* timing) {
  const CutSettingsVM vm = cutSettingsVM(s, timing);
  setTitle(qs(vm.title));
  showIf(notUsed_, vm.noSettings);
  showIf(toContour_->parentWidget(), vm.noSettings);
  setEnabledIf(toContour_, vm.contourButtonEnabled);
  // For a cut with settings this builds them if needed and goes on. For one without, it returns
  // here if they were never built; if they were, it goes on to hide them and leaves just below.
  if (!settingsSlot_->need(!vm.noSettings)) return;
  showIf(settings_, !vm.noSettings);
  if (vm.noSettings) return;
  const bool contour = vm.cut == MillCut::Contour;
  const bool area = !contour;
  // The unit is set before the values, so that a length is shown in the unit in use. The lead-in
  // is a length too, but it may not exist yet and is handled with the entry fields.
  for (ui::NumberField* f : {stepover_, stock_}) setKind(f, QuantityKind::Length, s.units);
  // A contour shows passes, a step-over length and the cutter side. Other cuts with settings show
  // the step-over as a percent, the linking allowance and chip thinning. Finish passes and stock
  // to leave belong to both.
  showIf(passes_, contour);
  passes_->setValue(vm.sidePasses);
  showIf(stepover_, contour);
  stepover_->setValue(vm.stepover);
  showIf(stepoverPct_, area);
  stepoverPct_->setValue(vm.stepoverPct);
  finish_->setValue(vm.finishPasses);
  stock_->setValue(vm.stockToLeave);
  showIf(link_, area);
  link_->setValue(vm.linkPct);
  showIf(flip_, contour);
  flip_->setChecked(vm.flip);
  showIf(chipThin_, area);
  chipThin_->setChecked(vm.chipThin);
  chipThin_->setText(qs(vm.chipThinLabel));
  showIf(warning_, vm.warning.has_value());
  if (vm.warning) setText(warning_, qs(*vm.warning));
  entry_->setTitle(qs(vm.entryTitle));
  // An empty text clears what the previous state left beside the title.
  entry_->setAside(qs(vm.entryAdds.value_or("")));
  if (entry_->built()) {
    entryKind_->setValue(qs(records::millEntryName(vm.entry)));
    plunge_->setValue(vm.plungePct);
    showIf(ramp_, vm.showRamp);
    ramp_->setValue(vm.rampDeg);
    showIf(lead_, vm.showLeadIn);
    setKind(lead_, QuantityKind::Length, s.units);
    lead_->setValue(vm.leadIn);
  }
  if (!how_->built()) return;
  // Lines are added as needed and never removed. After an explanation of five lines, one of three
  // reuses the first three and hides the other two.
  while (howLines_.size() < vm.explanation.size()) {
    auto* line = new ui::NoteLabel;
    how_->addWidget(line);
    howLines_.push_back(line);
  }
  for (std::size_t i = 0; i < howLines_.size(); ++i) {
    const bool on = i < vm.explanation.size();
    showIf(howLines_[i], on);
    if (on) setText(howLines_[i], qs(vm.explanation[i]));
  }
}

// ---- path list ---------------------------------------------------------------------

class PathCard : public QFrame {
 public:
  PathCard(store::StoreHub& hub, std::string id) : hub_(hub), id_(std::move(id)) {
    setProperty("role", "sheet");
    setStyleSheet("QFrame[role=\"sheet\"] { background: #ffffff; }");
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 4, 6, 4);
    col->setSpacing(4);
    heading_ = new QLabel;
    // Shows the heading letter for letter. Left to itself, a QLabel treats text that looks like
    // HTML as markup.
    heading_->setTextFormat(Qt::PlainText);
    heading_->setStyleSheet("font-weight: 600;");
    length_ = ui::makeLabel({}, "soft");
    otherSide_ = new ui::PlainButton("Other side");
    otherSide_->setToolTip("Move the cutter to the other side of this profile: inside to outside, or back");
    delete_ = new ui::PlainButton("Delete");
    // The heading and its length over the buttons, which wrap: beside the
    // buttons the heading was cut in a narrow panel.
    col->addWidget(heading_);
    col->addWidget(length_);
    auto* buttons = new QWidget;
    auto* flow = new ui::FlowLayout(buttons, 4, 4);
    flow->addWidget(otherSide_);
    flow->addWidget(delete_);
    col->addWidget(buttons);
    connect(otherSide_, &QPushButton::clicked, this, [this] { hub_.store().reverseFeature(id_); });
    connect(delete_, &QPushButton::clicked, this, [this] { hub_.store().deleteFeature(id_); });
    // The fields are made once for the greatest number of sizes a card can show. Their label and
    // edit handler depend on the shape and are set in showCard.
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      // A size of the shape as drawn, a length on the part.
      sizes_[i] = new ui::NumberField("Width", model::kTrueLength);
      col->addWidget(sizes_[i]);
      showsNumber(sizes_[i], "feature.shape", [this, i] {
        // The tag may be read after the path is gone or has fewer sizes, so both are checked and
        // no value is given instead.
        const std::optional<PathCardVM> card = cardNow();
        return inLength(card && i < card->sizes.size() ? std::optional(card->sizes[i].value) : std::nullopt,
                        hub_.state());
      });
    }
    typed_ = new ui::NumberField("Typed length", model::kTrueLength);
    // A path need not have a typed length. While it has none the field stays blank and shows the
    // placeholder set in showCard.
    typed_->setAllowBlank(true);
    typed_->setOnChange([this](std::optional<double> v) { editTypedLength(hub_.store(), id_, v); });
    showsNumber(typed_, "feature.lengthOverrideIn", [this] {
      const std::optional<PathCardVM> card = cardNow();
      return inLength(card ? card->typedLength : std::nullopt, hub_.state());
    });
    col->addWidget(typed_);
    offset_ = new ui::NoteLabel;
    col->addWidget(offset_);
  }

  void showCard(const PathCardVM& vm, records::Units units) {
    setText(heading_, qs(vm.heading));
    setText(length_, qs(vm.lengthText + " " + vm.unit));
    showIf(otherSide_, vm.showOtherSide);
    // The buttons say the same on every card, so a screen reader gets the path's number to tell
    // them apart.
    otherSide_->setAccessibleName(QString("Put the cutter on the other side of path %1").arg(vm.number));
    delete_->setAccessibleName(QString("Delete path %1").arg(vm.number));
    setEnabledIf(otherSide_, vm.enabled);
    setEnabledIf(delete_, vm.enabled);
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      ui::NumberField* f = sizes_[i];
      const bool on = i < vm.sizes.size();
      showIf(f, on);
      if (!on) continue;
      const SizeFieldVM& size = vm.sizes[i];
      f->setLabel(qs(size.label));
      setKind(f, QuantityKind::Length, units);
      // The handler is set again on each refresh because the size at this position can change with
      // the shape. It keeps its own copy of the key, as the view model does not outlive the call.
      f->setOnChange(
          [this, key = size.key](std::optional<double> v) { editPathSize(hub_.store(), id_, key, v); });
      f->setValue(size.value);
    }
    showIf(typed_, vm.showTypedLength);
    setKind(typed_, QuantityKind::Length, units);
    typed_->setPlaceholder(qs(vm.typedPlaceholder));
    typed_->setValue(vm.typedLength);
    showIf(offset_, vm.offsetNote.has_value());
    if (vm.offsetNote) setText(offset_, qs(*vm.offsetNote));
  }

 private:
  // This path's card for the store as it is now, for the value widgets' tags.
  std::optional<PathCardVM> cardNow() const {
    // Builds the whole list to find one card, which is then moved out of the local copy. No value
    // means the path is no longer on the list.
    PathListVM list = pathListVM(hub_.state());
    for (PathCardVM& c : list.cards) {
      if (c.id == id_) return std::move(c);
    }
    return std::nullopt;
  }

  store::StoreHub& hub_;
  std::string id_;
  QLabel* heading_;
  QLabel* length_;
  QPushButton* otherSide_;
  QPushButton* delete_;
  // Two is the limit: a third size in the view model would not be shown. Raising it here is
  // enough, as the loops go by the array's size.
  std::array<ui::NumberField*, 2> sizes_{};
  ui::NumberField* typed_;
  ui::NoteLabel* offset_;
};

PathListSection::PathListSection(store::StoreHub& hub, QWidget* parent)
    : ui::PanelSection("Paths on this layer", parent), hub_(hub) {
  cards_ = new QWidget;
  auto* col = new QVBoxLayout(cards_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  addWidget(cards_);
  // Cards are keyed by path id, so a card is found by its path and not by its place in the list. A
  // new one has no values until refresh calls showCard.
  list_ = std::make_unique<ui::KeyedList<std::string, PathCard>>(
      col, [this](const std::string& id) { return new PathCard(hub_, id); });
  auto* how = new ui::HowThisWorks;
  // This text does not depend on the state, so unlike the other folds it needs no refresh after it
  // is built.
  how->buildOnFirstOpen([how] {
    how->addNote(
        "Delete takes one path off this layer. Clear paths, in the toolbar, takes them all off. Sizes are of "
        "the shape as drawn. The length is the tool center path that gets timed.");
  });
  addWidget(how);
}

// The cards are matched to the ids first and filled second, since showCard needs the card to
// exist. Filling covers the whole list, because a path that was already there may have changed.
void PathListSection::refresh(const store::State& s) {
  const PathListVM vm = pathListVM(s);
  std::vector<std::string> ids;
  for (const auto& c : vm.cards) ids.push_back(c.id);
  const std::vector<PathCard*> made = list_->sync(ids);
  for (const auto& c : vm.cards) {
    if (PathCard* card = list_->row(c.id)) card->showCard(c, s.units);
  }
  // The Tab order is fitted only when sync hands back cards, after they are filled, so an ordinary
  // refresh leaves it alone.
  if (!made.empty()) ui::fitTabOrder(window(), QList<QWidget*>(made.begin(), made.end()));
}

}  // namespace quorrel::panels::operation
