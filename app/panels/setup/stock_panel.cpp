/*
 * Builds the stock drawing toolbar and the panel that edits the selected stock shape, and ties
 * both to the store. Each binds a selection of the state to a function that updates its widgets,
 * while clicks and edits go to the store as changes. The panel keeps its last StockPanelView in
 * view_, and its edit handlers work from that copy, so refresh must replace it before they can act
 * on a new selection. The offset distance is the panel's own and is not read from the store.
 */
#include "app/panels/setup/stock_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>
#include <string>
#include <string_view>

#include "app/model/units.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"

namespace quorrel::panels::setup {

namespace {
// Pressed stock tools take the stock colour rather than the layout colour.
QString stockPressedSheet() {
  // The one arg call fills both %1 places with the same colour.
  return QString("QPushButton[pressed=\"true\"] { background: %1; border-color: %1; color: #ffffff; }")
      .arg(ui::hex(ui::Token::Stock));
}

// Tests for a page before looking up the calibration, so a project without pages counts as
// uncalibrated.
bool calibratedPage(const store::State& s) { return s.pageCount > 0 && s.calibrations->count(s.page) > 0; }
}  // namespace

// own_ is declared before imports_ in the class and so is built first; imports_ takes its pointer
// and would be invalid in the other order.
StockToolbar::StockToolbar(store::StoreHub& hub, QWidget* parent)
    : QWidget(parent), hub_(hub), own_(std::make_unique<ui::DxfImports>(hub.store())), imports_(own_.get()) {
  setAccessibleName("Stock drawing tools");
  setStyleSheet(stockPressedSheet());
  auto* flow = new ui::FlowLayout(this, 3, 3);
  for (std::size_t i = 0; i < stockToolModes.size(); ++i) {
    auto* b = new ui::PlainButton(stockToolModes[i].label);
    const store::Mode mode = stockToolModes[i].mode;
    connect(b, &QPushButton::clicked, this,
            [this, mode] { hub_.store().setMode(hub_.state().mode == mode ? store::Mode::Pan : mode); });
    flow->addWidget(b);
    tools_[i] = b;
  }
  import_ = new ui::PlainButton("Import DXF");
  flow->addWidget(import_);
  connect(import_, &QPushButton::clicked, this, [this] {
    // imports_ is looked up at the click, so a later setDxfImports takes effect here. When no file
    // comes back, nothing is imported.
    if (auto file = imports_->choose(this, "DXF file", "DXF drawing (*.dxf *.DXF *.dwg *.DWG)"))
      importFile(std::move(*file));
  });
  store::bind(
      hub_, this, [](const store::State& s) { return std::make_tuple(s.mode, calibratedPage(s)); },
      [this](const std::tuple<store::Mode, bool>& v) {
        const auto [mode, enabled] = v;
        for (std::size_t i = 0; i < tools_.size(); ++i) {
          const store::Mode m = stockToolModes[i].mode;
          // The pressed look follows the mode alone, so a tool can look pressed while an
          // uncalibrated page keeps it disabled.
          ui::setPressedLook(tools_[i], mode == m);
          tools_[i]->setEnabled(enabled);
          tools_[i]->setToolTip(qs(stockToolTitle(m, enabled)));
        }
        ui::setDisabledReason(import_, enabled ? QString() : QString("Calibrate this page first"),
                              "Bring in a stock or casting outline from a DXF file");
      });
}

// The chooser's result comes through here too, so both ways of starting an import share one path.
void StockToolbar::importFile(ui::DxfFile file) {
  startMillStockImport(*imports_, hub_.store(), std::move(file));
}

// Makes the widgets from top to bottom, then the button handlers, and only then binds the state
// and resets the offset, since refresh and resetOffset use widgets made throughout this
// constructor.
StockSketchPanel::StockSketchPanel(store::StoreHub& hub, QWidget* parent)
    : QWidget(parent), hub_(hub), offset_(kDefaultOffsetIn) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 4, 0, 0);
  outer->setSpacing(4);
  readout_ = ui::makeLabel({}, "readout");
  readout_->setWordWrap(true);
  readout_->setAccessibleName("Overall stock size");
  ui::showsStored(readout_, "sketch.overallSize",
                  [this] { return qs(stockPanelView(hub_.state()).readout); });
  outer->addWidget(readout_);
  readoutNote_ = new ui::NoteLabel("Overall size of the stock drawn on this page");
  outer->addWidget(readoutNote_);

  editor_ = new QWidget;
  auto* ed = new QVBoxLayout(editor_);
  ed->setContentsMargins(0, 4, 0, 0);
  ed->setSpacing(4);
  heading_ = ui::makeLabel({}, "heading");
  heading_->setWordWrap(true);
  ed->addWidget(heading_);
  groupNote_ =
      new ui::NoteLabel("Imported shapes move, turn and delete together. Use Position to place them.");
  ed->addWidget(groupNote_);
  for (const StockSizeField& spec : stockSizeFields) {
    // A size of the shape as drawn, a length on the part.
    auto* f = new ui::NumberField(spec.label, model::kTrueLength);
    // Copied so that the handlers below hold the key itself, not a reference to the loop's spec.
    const SizeKey key = spec.key;
    f->setOnChange([this, key](std::optional<double> v) {
      // A blank, zero or negative size is dropped, and writing the test as "not above 0" drops NaN
      // as well. The scale must be above 0 because it turns the entered length into drawing units:
      // 2 at a scale of 72 becomes 144.
      if (!v || !(*v > 0) || !view_.selected || !(view_.scale > 0)) return;
      hub_.store().replaceSketch(view_.selected->id,
                                 geometry::setShapeDims(*view_.selected, dimsWith(key, *v * view_.scale)));
    });
    ui::showsStored(f->box(), QString("sketch.size.") + spec.label, [this, key] {
      const store::State& s = hub_.state();
      // Builds a fresh view from the state instead of using view_, so the text reflects the store
      // even if the panel has not refreshed yet. A size the shape lacks gives an empty string.
      for (const SizeFieldView& size : stockPanelView(s).sizes) {
        if (size.key == key) return lengthText(size.value, s.units);
      }
      return QString();
    });
    ed->addWidget(f);
    sizes_.push_back(f);
  }
  offsetBox_ = new QWidget;
  auto* ob = new QVBoxLayout(offsetBox_);
  ob->setContentsMargins(0, 0, 0, 0);
  ob->setSpacing(2);
  // Out (above 0) or in (below 0) by as much as a file keeps of an offset.
  offsetField_ = new ui::NumberField("Offset by", model::kSignedLength);
  offsetField_->setFloor(model::kSignedLength.lo);
  offsetField_->setAllowBlank(true);
  // This uses offsetCopy_, which is made further down, so the field must not report a change
  // before then.
  offsetField_->setOnChange([this](std::optional<double> v) {
    offset_ = v;
    // The box shows the distance the copy is made with, in any unit.
    offsetField_->setValue(offset_);
    // A blank or 0 offset turns the button off; a negative one leaves it on, as it means an inward
    // copy.
    offsetCopy_->setEnabled(offset_ && *offset_ != 0);
  });
  ob->addWidget(offsetField_);
  offsetNote_ = new ui::NoteLabel;
  ob->addWidget(offsetNote_);
  ed->addWidget(offsetBox_);
  auto* buttons = new QWidget;
  auto* flow = new ui::FlowLayout(buttons, 3, 3);
  offsetCopy_ = new ui::PlainButton("Offset copy");
  rotate_ = new ui::PlainButton("Rotate 90°");
  rotate_->setToolTip("Turn a quarter turn clockwise");
  mirror_ = new ui::PlainButton("Mirror");
  mirror_->setToolTip("Mirror left to right");
  delete_ = new ui::PlainButton("Delete");
  for (QPushButton* b : {offsetCopy_, rotate_, mirror_, delete_}) flow->addWidget(b);
  ed->addWidget(buttons);
  outer->addWidget(editor_);
  hint_ = new ui::NoteLabel(
      "Click Move, then a shape, to size, offset or delete it. Position sets how far a stock edge is from an "
      "edge "
      "of the part.");
  outer->addWidget(hint_);

  connect(offsetCopy_, &QPushButton::clicked, this, [this] {
    // Gives nothing when no copy can be made from the current view and offset, and the store is
    // then left alone.
    const auto copy = offsetCopy(view_, offset_);
    if (!copy) return;
    store::ProjectStore& store = hub_.store();
    // Clears any earlier refusal first; otherwise the check after addSketch could show a reason
    // left from another change.
    store.forgetRefusal();
    store.addSketch(hub_.state().page, *copy);
    // A copy that would lie past the page is not made; the notice says why.
    if (const std::string_view why = store.refusedChange(); !why.empty()) store.setNotice(std::string(why));
  });
  // Each press is an undo step of its own: no undo tag.
  connect(rotate_, &QPushButton::clicked, this, [this] {
    // Takes the whole selection, so grouped shapes turn together. The flag picks the change: false
    // here turns, true in the next handler mirrors. An empty list makes no store call and so no
    // undo step.
    const auto list = turnedSelection(view_, false);
    if (!list.empty()) hub_.store().replaceSketchMany(list, true);
  });
  connect(mirror_, &QPushButton::clicked, this, [this] {
    const auto list = turnedSelection(view_, true);
    if (!list.empty()) hub_.store().replaceSketchMany(list, true);
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (view_.selected) hub_.store().deleteSketch(view_.selected->id);
  });

  // The tuple names the state the panel depends on. If stockPanelView comes to read something
  // more, it must be added here, or the panel can go on showing old values.
  store::bind(
      hub_, this,
      [](const store::State& s) {
        return std::make_tuple(s.page, s.units, s.calibrations, s.views, s.sketch, s.selectedSketchId);
      },
      [this](const auto&) { refresh(); });
  resetOffset();
}

void StockSketchPanel::resetOffset() {
  offset_ = kDefaultOffsetIn;
  // Passes through blank before showing the opening offset, so what the user typed is not left in
  // the box.
  offsetField_->setValue(std::nullopt);
  offsetField_->setValue(offset_);
  // Set directly, since an earlier blank or 0 may have turned the button off.
  offsetCopy_->setEnabled(true);
}

// Replaces view_ first, because the rest of this method and the button handlers read it. Whatever
// must be right even with no shape selected is set before the early return.
void StockSketchPanel::refresh() {
  view_ = stockPanelView(hub_.state());
  const model::DisplayUnit& len = model::unitOf(model::QuantityKind::Length, hub_.state().units);
  readout_->setText(qs(view_.readout));
  ui::setStyleProperty(readout_, "role", view_.hasSize ? "readout" : "note");
  readoutNote_->setVisible(view_.hasSize);
  editor_->setVisible(view_.editing);
  hint_->setVisible(view_.showHint);
  offsetField_->setDisplayUnit(len);
  // Written again after the unit change, from the stored offset_, so switching units changes the
  // text but not the distance.
  offsetField_->setValue(offset_);
  // Below here view_.selected is used without a check, so editing must be true only when a shape
  // is selected.
  if (!view_.editing) return;
  heading_->setText(qs(view_.heading));
  groupNote_->setVisible(view_.grouped);
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    // sizes_ runs parallel to stockSizeFields, so index i gives the key to look for. A null size
    // means this shape has no such dimension: its box is hidden and keeps its old value.
    const SizeFieldView* size = nullptr;
    for (const auto& s : view_.sizes) {
      if (s.key == stockSizeFields[i].key) size = &s;
    }
    sizes_[i]->setVisible(size != nullptr);
    sizes_[i]->setDisplayUnit(len);
    // Names the shape the box belongs to before its value is set, so the number is given under the
    // right record.
    sizes_[i]->setRecord(qs(view_.selected->id));
    if (size) sizes_[i]->setValue(size->value);
  }
  // The box and its button lie in different containers, so each has to be hidden on its own.
  offsetBox_->setVisible(view_.offsetOffered);
  offsetCopy_->setVisible(view_.offsetOffered);
  offsetNote_->setText(qs(view_.offsetNote));
}

}  // namespace quorrel::panels::setup
