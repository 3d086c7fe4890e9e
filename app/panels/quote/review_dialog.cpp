/*
 * Puts up the overlay where a quote's times and settings are read through and changed before its
 * prices show. follow() opens or closes the dialog by the store's reviewOpen flag, and while it is
 * wanted refresh() collects the parts' quote data and hands it to a section per part and, once the
 * review is confirmed, to a price block per part. An edit goes the other way: a cell's callback
 * makes a ReviewEdit, and ReviewDialog::edit() applies it to the store with typing_ set, by which
 * refresh() knows a keystroke from a change made elsewhere. Rebuilding that would take a cell from
 * under the keyboard is put off, and the focusChanged handler picks it up later.
 */
#include "app/panels/quote/review_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/numbers.h"
#include "app/model/quote_file.h"
#include "app/model/record_json.h"
#include "app/model/settings.h"
#include "app/model/units.h"
#include "app/panels/quote/quote_panel_vm.h"
#include "app/panels/quote/shown_values.h"
#include "app/quote/quote_queries.h"
#include "app/store/store_hub.h"
#include "app/tooling/feeds.h"
#include "app/ui/buttons.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::quote {

// What a section or a price block reads anew from the store: its part's data
// as it is now and the display units, so edits and the stored value check
// never go by a copy made when its cells were built.
struct ReviewLive {
  // Gives nothing once the part is no longer among the collected quote parts, so a reader tests
  // the result before using it.
  std::function<std::optional<quorrel::quote::QuoteData>()> data;
  std::function<records::Units()> units;
};

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* softLabel(const QString& text, QWidget* parent) {
  QLabel* l = ui::makeLabel(text, nullptr, parent);
  l->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::InkSoft)));
  return l;
}

// With `px` at 0 the size is left out of the style, and the label keeps the one it inherits.
QLabel* boldLabel(const QString& text, QWidget* parent, int px = 0) {
  QLabel* l = ui::makeLabel(text, nullptr, parent);
  l->setStyleSheet(px ? QStringLiteral("font-weight: bold; font-size: %1px;").arg(px)
                      : QStringLiteral("font-weight: bold;"));
  return l;
}

// `range`: what the quote file keeps of the value the cell edits.
ui::LooseNumberEdit* cell(const model::NumberRange& range, const QString& name, const QString& placeholder,
                          QWidget* parent) {
  // No decimals of its own: what it is given is rounded already, so a unit
  // switch needs no new cell.
  auto* e = new ui::LooseNumberEdit(range, true, std::nullopt, 72, parent);
  // Besides serving screen readers, this name is the key by which focusCell() finds the same cell
  // again after a rebuild, so two cells of a section should not share one.
  e->setAccessibleName(name);
  e->setPlaceholderText(placeholder);
  return e;
}

// The line that says why a text typed in one of these cells is refused;
// it takes no room while nothing is.
ui::RefusalNote* refusalOf(std::initializer_list<ui::LooseNumberEdit*> cells, QWidget* parent,
                           Qt::Alignment align = Qt::AlignRight) {
  auto* note = new ui::RefusalNote(parent);
  note->setAlignment(align | Qt::AlignTop);
  for (ui::LooseNumberEdit* c : cells) {
    // A null entry is skipped, so the list may name a cell that was not made.
    if (c) note->watch(c);
  }
  return note;
}

// Empties a layout together with the widgets in it and in the layouts nested in it. Deleting the
// layout items alone would leave the widgets on screen, since they belong to their parent widget
// and not to the layout.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater() acts once control is back in the event loop; until then the old widget would
      // still be drawn among the new ones. Deleting it on the spot is no choice, as the call may
      // come from a signal of that very widget.
      w->hide();
      w->deleteLater();
    }
    // For a nested layout the item is the layout itself, so it is emptied first and then deleted
    // with the item below.
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

// Finds a setup by id and, if asked, its quote row. Rows go with setups by position: the setup at
// index 2 has the row at index 2, and null is given when there are fewer rows. For an unknown id
// `*row` is not written, so the caller must start it at null. The pointers lead into `d` and last
// no longer than it does.
const quorrel::quote::QuoteSetupData* setupIn(const quorrel::quote::QuoteData& d, const std::string& id,
                                              const quorrel::quote::QuoteRow** row = nullptr) {
  for (std::size_t i = 0; i < d.setups.size(); ++i) {
    if (d.setups[i].id != id) continue;
    if (row) *row = i < d.rows.size() ? &d.rows[i] : nullptr;
    return &d.setups[i];
  }
  return nullptr;
}

// The result points into `s` and is good only as long as the data it was taken from.
const quorrel::quote::QuoteOpData* opIn(const quorrel::quote::QuoteSetupData& s, const std::string& layerId) {
  for (const auto& op : s.ops) {
    if (op.layerId == layerId) return &op;
  }
  return nullptr;
}

QString feedHeading(const quorrel::quote::QuoteData& d) { return qs("Feed, " + d.feedUnit); }
QString chipHeading(const model::DisplayUnit& unit) {
  return QStringLiteral("Per tooth or rev, %1").arg(QString::fromUtf8(unit.label.data(), unit.label.size()));
}

// Escape on the open list of a drop-down closes the list alone: the list
// takes the key before the review's own Escape, which would close the
// whole review.
class ListKeepsEscape : public QObject {
 public:
  // The filter is a child of the box and goes with it, so the caller need not keep a pointer to
  // it.
  explicit ListKeepsEscape(QComboBox* box) : QObject(box), box_(box) {
    box->view()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut.
    // Accepting it there keeps the key from setting off the dialog's Escape shortcut; by the time
    // of the plain key press it would be too late.
    if (event->type() != QEvent::ShortcutOverride) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !box_->view()->isVisible()) return false;
    box_->hidePopup();
    event->accept();
    return true;
  }

 private:
  QComboBox* box_;
};

// The name the material drop-down shows: the first row of the table with the
// part's material name, else none.
QString listedMaterial(const tooling::MaterialTable& materials, const std::string& name) {
  // The match is by exact name, so of two rows with the same name the first one stands for both.
  // An empty result makes fill() select nothing in the drop-down.
  for (const auto& m : *materials.rows()) {
    if (m.name == name) return qs(m.name);
  }
  return {};
}

// A speed of 0 or less counts as not known and gives the text of an empty value. fill() follows
// the same rule for the speed cell, and the two have to agree.
QString speedText(const quorrel::quote::QuoteOpData& op) {
  return numberText(op.sfm > 0 ? std::optional<double>(base::roundHalfUp(op.sfm)) : std::nullopt);
}
// feedPer is in inches and the unit's factor turns it into the shown one: 0.05 with a factor of
// 25.4 is 1.27, written with unit.dp decimals. With no feed the text is empty rather than a zero.
QString pitchText(const quorrel::quote::QuoteOpData& op, const model::DisplayUnit& unit) {
  return op.feedPer > 0 ? qs(base::fixedText(op.feedPer * unit.factor, unit.dp)) : QString();
}

using EditFn = std::function<void(const ReviewEdit&)>;

}  // namespace

// Whether the keyboard is in `w` or under it.
bool holdsFocus(const QWidget* w) {
  // A null `w`, or no focused widget in the application, gives false, so callers can pass a
  // pointer whose widget is already gone.
  const QWidget* focus = QApplication::focusWidget();
  return w && focus && (w == focus || w->isAncestorOf(focus));
}

// One part: its heading with the material, and each timed setup with its
// operations. Widgets are kept while the setups and operations stay the
// same, so a cell being typed in is never rebuilt; while the keyboard is in
// the section, it is not rebuilt even when they change (a cycle override
// typed digit by digit can take a setup's time to nothing on the way), and
// `stale` tells that it is due once the keyboard leaves. The units are not
// built in: the headings, the cells and the edits take them as they are.
class ReviewPartSection : public QFrame {
 public:
  explicit ReviewPartSection(QWidget* parent) : QFrame(parent), col_(new QVBoxLayout(this)) {
    col_->setContentsMargins(0, 8, 0, 8);
    col_->setSpacing(6);
  }

  // True when the section's widgets were made anew.
  bool update(const quorrel::quote::QuoteData& d, const std::string& label,
              const tooling::MaterialTable& materials, bool under, EditFn edit, ReviewLive live) {
    edit_ = std::move(edit);
    // Set before build() and fill(), because fill() asks live_ for the display units through
    // chipUnit().
    live_ = std::move(live);
    setAccessibleName(qs("Part " + label));
    // The shape spells out what decides which widgets exist: the label, the setups, whether a
    // setup has a tool change row, its operations, and whether one is in pitch mode. For label
    // "Plate" and setup s1 with tool changes and operations a and b, b in pitch mode, it reads
    // "Plate|s1:1:a,bp,". Numbers such as speeds stay out of it, so changing them does not rebuild
    // the section.
    std::string shape = label + "|";
    for (const auto& s : d.setups) {
      shape += s.id + ":" + std::to_string(s.toolChanges > 0) + ":";
      for (const auto& op : s.ops)
        shape += op.layerId + (op.feedMode == records::FeedMode::Pitch ? "p" : "") + ",";
    }
    // Noted even when the rebuild is put off, so that stale() can tell later that one is due.
    lastShape_ = shape;
    // A change from elsewhere (New, Open, undo, another part) rebuilds it
    // under the keyboard too; the keys then go to the cell of the same name,
    // else to the stop the review names, never where Qt would let them fall.
    const bool keyboardIn = holdsFocus(this);
    // A new section has an empty shape_, which no shape equals since each contains the bar
    // character, and no keyboard in it. So the first update() builds before fill() touches the
    // widgets.
    const bool rebuild = shape != shape_ && (!keyboardIn || under);
    // Read before build(), which takes the focused cell out of the section.
    const QString focused = rebuild && keyboardIn ? QApplication::focusWidget()->accessibleName() : QString();
    if (rebuild && keyboardIn) ui::handOnKeysOf(this);
    if (rebuild) build(d, label, materials, shape);
    // Runs without a rebuild too: the kept widgets get the new values, and those whose setup or
    // operation is gone stay as they are until the rebuild comes.
    fill(d, materials, under);
    if (rebuild && keyboardIn) focusCell(focused);
    return rebuild;
  }

  // Compares the shape as built with the one last asked for. If an edit changes the shape and a
  // later one brings it back before the keyboard leaves, nothing is due.
  bool stale() const { return !shape_.empty() && shape_ != lastShape_; }

 private:
  // The widgets of one operation's row. They belong to the table they sit in, so the struct can be
  // copied freely. An operation has either `chip` or `chipText`, the latter in pitch mode; the
  // other stays null.
  struct OpCells {
    std::string layerId;
    // The estimator's defaults as last shown: typing one back removes the override.
    double defaultSfm = 0;
    // Kept as the data gives it, not turned into the display unit; chipEdit() is handed the unit
    // beside it.
    double defaultFeedPer = 0;
    ui::LooseNumberEdit* speed = nullptr;
    QLabel* rpm = nullptr;
    QLabel* feed = nullptr;
    ui::LooseNumberEdit* chip = nullptr;
    QLabel* chipText = nullptr;
    QLabel* chipWord = nullptr;
    ui::LooseNumberEdit* pct = nullptr;
    QLabel* work = nullptr;
    QLabel* time = nullptr;
  };
  // The widgets of one setup that has operations. `changes` and `changeTime` are made together and
  // stay null for a setup built without tool changes.
  struct SetupCells {
    std::string id;
    ui::LooseNumberEdit* rate = nullptr;
    ui::LooseNumberEdit* hours = nullptr;
    ui::LooseNumberEdit* load = nullptr;
    QLabel* feedHead = nullptr;
    QLabel* chipHead = nullptr;
    std::vector<OpCells> ops;
    QLabel* changes = nullptr;
    QLabel* changeTime = nullptr;
    QLabel* worked = nullptr;
    ui::LooseNumberEdit* adjust = nullptr;
    QLabel* used = nullptr;
  };

  model::DisplayUnit chipUnit() const { return model::unitOf(model::QuantityKind::Chip, live_.units()); }

  // The cell just made is not shown yet: it takes the keys as it shows.
  void focusCell(const QString& name) {
    // The search still turns up the cells that build() has just taken out, because they are
    // deleted later. clearLayout() hid them or the frame around them, so isVisibleTo() passes over
    // the old cell of the same name. An empty name or no match leaves the focus where it is.
    for (QWidget* w : findChildren<QWidget*>()) {
      if (!name.isEmpty() && w->accessibleName() == name && w->isVisibleTo(this) &&
          (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }

  void setupEdit(const std::string& id, store::SetupQuotePatch p) { edit_(ReviewSetupEdit{id, p}); }

  // Tags `w` with the text it must show for the setup (and operation) as
  // stored now.
  void tagSetup(
      QWidget* w, const char* what, const std::string& id,
      std::function<QString(const quorrel::quote::QuoteSetupData&, const quorrel::quote::QuoteRow&)> text) {
    ui::showsStored(w, QString::fromUtf8(what), [this, id, text] {
      // Looked up again by id at each call, since a pointer into the data would not outlive the
      // update() it came with. When the part, the setup or its row is gone, the text is empty.
      const auto d = live_.data();
      const quorrel::quote::QuoteRow* row = nullptr;
      const quorrel::quote::QuoteSetupData* s = d ? setupIn(*d, id, &row) : nullptr;
      return s && row ? text(*s, *row) : QString();
    });
  }
  // Goes through tagSetup() and then finds the operation by its layer id; one no longer in the
  // setup gives an empty text.
  void tagOp(QWidget* w, const char* what, const std::string& id, const std::string& layerId,
             std::function<QString(const quorrel::quote::QuoteOpData&)> text) {
    tagSetup(w, what, id,
             [layerId, text](const quorrel::quote::QuoteSetupData& s, const quorrel::quote::QuoteRow&) {
               const quorrel::quote::QuoteOpData* op = opIn(s, layerId);
               return op ? text(*op) : QString();
             });
  }

  // Makes the widgets and their callbacks but leaves the stored values to fill(), which has to
  // follow: until then the cells and the two unit headings are empty. Callbacks capture ids by
  // value, because `d` does not last beyond the update() call.
  void build(const quorrel::quote::QuoteData& d, const std::string& label,
             const tooling::MaterialTable& materials, const std::string& shape) {
    shape_ = shape;
    clearLayout(col_);
    // Its pointers lead to the widgets just handed over for deletion, so it is emptied along with
    // the layout.
    setups_.clear();
    auto* head = new QHBoxLayout;
    head->addWidget(boldLabel(qs(label), this, 16));
    description_ = softLabel({}, this);
    head->addWidget(description_, 1);
    head->addWidget(softLabel(QStringLiteral("Material"), this));
    material_ = new ui::DropDown(this);
    material_->setAccessibleName(qs(label + " material"));
    new ListKeepsEscape(material_);
    // The new drop-down has no rows yet. Forgetting the revision makes fill() list the table again
    // even though the table itself has not changed.
    materialsRev_.reset();
    // `activated` comes from a choice by the user and not from clear() or setCurrentIndex(), so
    // filling the drop-down in fill() sends no edit.
    QObject::connect(material_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
      const QString id = material_->itemData(i).toString();
      if (!id.isEmpty()) edit_(ReviewMaterialEdit{id.toStdString()});
    });
    // The table is held by reference, so it must outlive the section; the reference passed down is
    // the dialog's own materials_.
    ui::showsStored(material_, "project.materialId", [this, &materials] {
      const auto now = live_.data();
      return now ? listedMaterial(materials, now->material) : QString();
    });
    head->addWidget(material_);
    col_->addLayout(head);
    auto* rule = new QFrame(this);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(ui::hex(ui::Token::Ink)));
    col_->addWidget(rule);

    for (std::size_t si = 0; si < d.setups.size(); ++si) {
      const quorrel::quote::QuoteSetupData& s = d.setups[si];
      // A setup without operations has no time to look at and gets no cells, so places in setups_
      // and in d.setups can differ.
      if (s.ops.empty()) continue;
      // The place this setup will have in setups_. With three setups of which the second has no
      // operations, the third is at 2 in d.setups but at 1 here.
      const std::size_t cellsAt = setups_.size();
      SetupCells sc;
      sc.id = s.id;
      const QString name = qs(s.name);
      auto* bar = new QFrame(this);
      bar->setObjectName("setupBar");
      // Naming the frame in the selector keeps the background off the labels and cells inside it,
      // which a bare rule would reach as well.
      bar->setStyleSheet(QStringLiteral("#setupBar { background: %1; }").arg(ui::hex(ui::Token::Plate)));
      auto* barCol = new QVBoxLayout(bar);
      barCol->setContentsMargins(6, 4, 6, 4);
      barCol->setSpacing(2);
      auto* barRow = new QHBoxLayout;
      barRow->setContentsMargins(0, 0, 0, 0);
      barCol->addLayout(barRow);
      barRow->addWidget(boldLabel(name, bar));
      barRow->addWidget(softLabel(qs(s.machine), bar), 1);
      sc.rate = cell(model::kHourlyRate, name + " shop rate per hour", QStringLiteral("$ rate"), bar);
      sc.hours = cell(model::kHours, name + " setup hours", {}, bar);
      sc.load = cell(model::kSeconds, name + " load and unload seconds", {}, bar);
      for (auto [text, box] :
           {std::pair{"Rate, $/hr", sc.rate}, {"Setup, hr", sc.hours}, {"Load, sec", sc.load}}) {
        barRow->addWidget(softLabel(QString::fromUtf8(text), bar));
        barRow->addWidget(box);
      }
      barCol->addWidget(refusalOf({sc.rate, sc.hours, sc.load}, bar));
      const std::string id = s.id;
      // An emptied rate goes out as no value, while emptied hours and load seconds below go out as
      // 0.
      sc.rate->setOnChange([this, id](std::optional<double> v) {
        store::SetupQuotePatch p;
        p.hourlyRate = v;
        setupEdit(id, p);
      });
      sc.hours->setOnChange([this, id](std::optional<double> v) {
        store::SetupQuotePatch p;
        p.setupHours = v.value_or(0);
        setupEdit(id, p);
      });
      sc.load->setOnChange([this, id](std::optional<double> v) {
        store::SetupQuotePatch p;
        p.loadUnloadSec = v.value_or(0);
        setupEdit(id, p);
      });
      using SetupData = quorrel::quote::QuoteSetupData;
      using Row = quorrel::quote::QuoteRow;
      // Rate, hours and load time are read from the setup's quote row, not from the setup data, as
      // in fill(). A rate of 0 or less shows as an empty cell.
      tagSetup(sc.rate, "setup.hourlyRate", id, [](const SetupData&, const Row& r) {
        return numberText(r.rate > 0 ? std::optional<double>(r.rate) : std::nullopt);
      });
      tagSetup(sc.hours, "setup.setupHours", id,
               [](const SetupData&, const Row& r) { return numberText(r.setupHours); });
      tagSetup(sc.load, "setup.loadUnloadSec", id,
               [](const SetupData&, const Row& r) { return numberText(r.loadSec); });
      col_->addWidget(bar);

      auto* table = new QFrame(this);
      auto* grid = new QGridLayout(table);
      grid->setContentsMargins(0, 0, 0, 0);
      grid->setHorizontalSpacing(8);
      grid->setVerticalSpacing(2);
      // The two unit headings are written by fill().
      const QString heads[] = {"#", "Operation", "Tool",    "Speed, SFM", "RPM",
                               {},  {},          "Feed, %", "Work",       "Time"};
      // One band behind the whole header row rather than a box per cell.
      auto* band = new QFrame(table);
      band->setStyleSheet(QStringLiteral("background: %1;").arg(ui::hex(ui::Token::PlateDeep)));
      // Added before the headings, which share its grid row: widgets made later lie on top, so the
      // band stays behind their text.
      grid->addWidget(band, 0, 0, 1, 10);
      for (int c = 0; c < 10; ++c) {
        // The headings wrap at their blanks in a narrow window.
        QLabel* h = new ui::SpaceWrapLabel(heads[c], table);
        h->setProperty("role", "heading");
        h->setStyleSheet(QStringLiteral("padding: 2px 4px;"));
        const bool right = c == 3 || c == 4 || c == 5 || c == 6 || c == 7 || c == 9;
        h->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        grid->addWidget(h, 0, c);
        // Columns 5 and 6 carry units in their headings, so they are kept for fill() to write when
        // the units change.
        if (c == 5) sc.feedHead = h;
        if (c == 6) sc.chipHead = h;
      }
      ui::showsStored(sc.feedHead, "project.units", [this] {
        const auto now = live_.data();
        return now ? feedHeading(*now) : QString();
      });
      ui::showsStored(sc.chipHead, "project.units", [this] { return chipHeading(chipUnit()); });
      // Row 0 holds the headings, and an operation takes two rows, its values and below them the
      // refusals. The third operation is thus in row 5 with its refusals in row 6, and the tool
      // change row of a setup with three operations is row 7.
      int r = 1;
      for (const quorrel::quote::QuoteOpData& op : s.ops) {
        OpCells oc;
        oc.layerId = op.layerId;
        const QString opName = qs(op.description);
        grid->addWidget(ui::makeLabel(QString::number(op.no), nullptr, table), r, 0);
        // The names give way first: cut short, whole on hover.
        grid->addWidget(new ui::ElidedLabel(opName, table), r, 1);
        grid->addWidget(new ui::ElidedLabel(qs(op.tool), table), r, 2);
        oc.speed = cell(model::kSurfaceSpeed, opName + " surface speed", {}, table);
        grid->addWidget(oc.speed, r, 3, Qt::AlignRight);
        oc.rpm = ui::makeLabel({}, nullptr, table);
        oc.rpm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(oc.rpm, r, 4);
        oc.feed = ui::makeLabel({}, nullptr, table);
        oc.feed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(oc.feed, r, 5);
        auto* chipBox = new QHBoxLayout;
        chipBox->setSpacing(4);
        // In pitch mode the value is a plain label and cannot be typed in. The shape marks such an
        // operation with a "p", so a change of mode brings a rebuild that swaps label and cell.
        if (op.feedMode == records::FeedMode::Pitch) {
          oc.chipText = ui::makeLabel({}, nullptr, table);
          chipBox->addWidget(oc.chipText);
        } else {
          oc.chip = cell(
              model::kChipLoad,
              opName + (op.feedMode == records::FeedMode::Ipr ? " feed per revolution" : " feed per tooth"),
              {}, table);
          chipBox->addWidget(oc.chip);
        }
        oc.chipWord = softLabel({}, table);
        chipBox->addWidget(oc.chipWord);
        grid->addLayout(chipBox, r, 6, Qt::AlignRight);
        oc.pct = cell(model::kPercent, opName + " feed percent", {}, table);
        grid->addWidget(oc.pct, r, 7, Qt::AlignRight);
        oc.work = ui::makeLabel({}, nullptr, table);
        grid->addWidget(oc.work, r, 8);
        oc.time = boldLabel({}, table);
        oc.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(oc.time, r, 9);
        const std::string layerId = op.layerId;
        // The cells of this operation, found again when an edit comes.
        const std::size_t opAt = sc.ops.size();
        // Found by position and not by pointer, because both vectors still grow and `sc` is copied
        // into setups_ at the end of the loop. The positions hold from then until the next
        // build(), which replaces these callbacks together with the cells.
        const auto cells = [this, cellsAt, opAt]() -> const OpCells& { return setups_[cellsAt].ops[opAt]; };
        oc.speed->setOnChange([this, layerId, cells](std::optional<double> v) {
          ReviewLayerEdit e;
          e.layerId = layerId;
          // The default is read when the edit comes, not when the cell is made, since fill()
          // renews it without a rebuild.
          e.sfmOverride = speedEdit(v, cells().defaultSfm);
          edit_(e);
        });
        if (oc.chip) {
          oc.chip->setOnChange([this, layerId, cells](std::optional<double> v) {
            ReviewLayerEdit e;
            e.layerId = layerId;
            // The cell holds inches; the override is judged in the unit it shows.
            const model::DisplayUnit unit = chipUnit();
            // With a factor of 25.4, a typed 0.127 reaches this callback as 0.005 and is turned
            // back into 0.127. An emptied cell is passed on as no value.
            e.chipLoadOverride = chipEdit(v ? std::optional<double>(*v * unit.factor) : std::nullopt,
                                          cells().defaultFeedPer, unit);
            edit_(e);
          });
          tagOp(oc.chip, "layer.chipLoadOverride", id, layerId, [this](const quorrel::quote::QuoteOpData& o) {
            return numberText(chipShown(o.feedPer, chipUnit()));
          });
        } else {
          tagOp(oc.chipText, "layer.pitch", id, layerId,
                [this](const quorrel::quote::QuoteOpData& o) { return pitchText(o, chipUnit()); });
        }
        oc.pct->setOnChange([this, layerId](std::optional<double> v) {
          ReviewLayerEdit e;
          e.layerId = layerId;
          e.feedOverridePct = feedPctEdit(v);
          edit_(e);
        });
        // The text given for a widget here has to match what fill() writes into it. Whoever
        // changes the rounding, the unit or the empty case in one place must change it in the
        // other.
        tagOp(oc.speed, "layer.sfmOverride", id, layerId, speedText);
        tagOp(oc.pct, "layer.feedOverridePct", id, layerId,
              [](const quorrel::quote::QuoteOpData& o) { return numberText(o.feedPct); });
        tagOp(oc.rpm, "layer.rpm", id, layerId,
              [](const quorrel::quote::QuoteOpData& o) { return qs(o.rpm); });
        tagOp(oc.feed, "layer.feed", id, layerId,
              [](const quorrel::quote::QuoteOpData& o) { return qs(o.feed); });
        tagOp(oc.work, "layer.work", id, layerId,
              [](const quorrel::quote::QuoteOpData& o) { return qs(o.work); });
        tagOp(oc.time, "layer.time", id, layerId, [](const quorrel::quote::QuoteOpData& o) {
          return qs(tooling::formatMinSec(o.cutSec + o.rapidSec));
        });
        // Under the row, the refusal of a text typed in one of its cells,
        // beginning under that cell.
        grid->addWidget(refusalOf({oc.speed}, table, Qt::AlignLeft), r + 1, 3, 1, 7);
        if (oc.chip) grid->addWidget(refusalOf({oc.chip}, table, Qt::AlignLeft), r + 1, 6, 1, 4);
        grid->addWidget(refusalOf({oc.pct}, table, Qt::AlignLeft), r + 1, 7, 1, 3);
        sc.ops.push_back(oc);
        r += 2;
      }
      // The same test goes into the shape string, so this row comes and goes with a rebuild, and
      // fill() can tell by the null pointers that it is not there.
      if (s.toolChanges > 0) {
        sc.changes = softLabel({}, table);
        grid->addWidget(sc.changes, r, 0, 1, 9);
        sc.changeTime = boldLabel({}, table);
        sc.changeTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(sc.changeTime, r, 9);
        tagSetup(sc.changes, "setup.toolChanges", id,
                 [](const SetupData& now, const Row&) { return qs(toolChangesText(now.toolChanges)); });
      }
      grid->setColumnStretch(1, 1);
      col_->addWidget(table);

      auto* cycle = new QHBoxLayout;
      cycle->addStretch(1);
      cycle->addWidget(softLabel(QStringLiteral("Worked-out cycle "), this));
      sc.worked = boldLabel({}, this);
      cycle->addWidget(sc.worked);
      cycle->addSpacing(12);
      cycle->addWidget(softLabel(QStringLiteral("Cycle time override, %"), this));
      sc.adjust = cell(model::kPercent, name + " cycle time override percent", {}, this);
      sc.adjust->setOnChange([this, id](std::optional<double> v) {
        store::SetupQuotePatch p;
        // cycleOverrideEdit() turns the typed percent, or an emptied cell, into what the patch
        // stores.
        p.cycleAdjustPct = cycleOverrideEdit(v);
        setupEdit(id, p);
      });
      tagSetup(sc.worked, "setup.timedSec", id,
               [](const SetupData& now, const Row&) { return qs(tooling::formatMinSec(now.timedSec)); });
      tagSetup(sc.adjust, "setup.cycleAdjustPct", id,
               [](const SetupData& now, const Row&) { return numberText(now.adjustPct); });
      cycle->addWidget(sc.adjust);
      sc.used = ui::makeLabel({}, nullptr, this);
      sc.used->setTextFormat(Qt::RichText);
      cycle->addWidget(sc.used);
      col_->addLayout(cycle);
      col_->addWidget(refusalOf({sc.adjust}, this));
      setups_.push_back(sc);
    }
    auto* last = new QHBoxLayout;
    last->addStretch(1);
    last->addWidget(softLabel(QStringLiteral("Time per part with loading "), this));
    perPart_ = boldLabel({}, this);
    last->addWidget(perPart_);
    col_->addLayout(last);
  }

  // Writes the data into the widgets that build() made, matching setups and operations by id
  // instead of position. One that is not found keeps its last values, as happens while a rebuild
  // waits for the keyboard to leave.
  void fill(const quorrel::quote::QuoteData& d, const tooling::MaterialTable& materials, bool under) {
    description_->setText(qs(d.description));
    // While the list is open its rows and selection are left alone, so they do not change under
    // the user's choice. The revision is not noted either, so a later fill() catches up.
    if (!material_->view()->isVisible()) {
      // Listed again whenever the table changed: an edit or an import may rename a row.
      if (materialsRev_ != materials.revision()) {
        materialsRev_ = materials.revision();
        material_->clear();
        for (const auto& m : *materials.rows()) material_->addItem(qs(m.name), qs(m.id));
      }
      const QString name = listedMaterial(materials, d.material);
      // A material that the table does not have selects nothing, rather than leaving the first row
      // looking chosen.
      material_->setCurrentIndex(name.isEmpty() ? -1 : material_->findText(name));
    }
    const model::DisplayUnit unit = chipUnit();
    for (SetupCells& sc : setups_) {
      const quorrel::quote::QuoteRow* row = nullptr;
      const quorrel::quote::QuoteSetupData* found = setupIn(d, sc.id, &row);
      if (!found) continue;
      const quorrel::quote::QuoteSetupData& s = *found;
      // A setup may have no quote row; rate, hours and load time then stay as they were, while the
      // operations are still filled.
      if (row) {
        showNumber(sc.rate, row->rate > 0 ? std::optional<double>(row->rate) : std::nullopt, under);
        showNumber(sc.hours, row->setupHours, under);
        showNumber(sc.load, row->loadSec, under);
      }
      sc.feedHead->setText(feedHeading(d));
      sc.chipHead->setText(chipHeading(unit));
      for (OpCells& oc : sc.ops) {
        const quorrel::quote::QuoteOpData* found = opIn(s, oc.layerId);
        if (!found) continue;
        const quorrel::quote::QuoteOpData& op = *found;
        oc.defaultSfm = op.defaultSfm;
        oc.defaultFeedPer = op.defaultFeedPer;
        // Rounded here because cell() gives its cells no decimals of their own. The text in
        // speedText() is rounded the same way.
        showNumber(oc.speed, op.sfm > 0 ? std::optional<double>(base::roundHalfUp(op.sfm)) : std::nullopt,
                   under);
        oc.rpm->setText(qs(op.rpm));
        oc.feed->setText(qs(op.feed));
        if (oc.chip) {
          // Set before the number, so that it is shown in the current unit. The number itself is
          // passed in inches, without the factor.
          oc.chip->setDisplay(unit.factor, unit.dp);
          showNumber(oc.chip, op.feedPer > 0 ? std::optional<double>(op.feedPer) : std::nullopt, under);
        }
        if (oc.chipText) oc.chipText->setText(pitchText(op, unit));
        const char* word = op.feedMode == records::FeedMode::Pitch ? "pitch"
                           : op.feedMode == records::FeedMode::Ipr ? "rev"
                                                                   : "tooth";
        // The word stands after the number, so it goes when there is no number for it to follow.
        oc.chipWord->setText(op.feedPer > 0 ? QString::fromUtf8(word) : QString());
        showNumber(oc.pct, op.feedPct, under);
        oc.work->setText(qs(op.work));
        oc.time->setText(qs(tooling::formatMinSec(op.cutSec + op.rapidSec)));
      }
      if (sc.changes) {
        sc.changes->setText(qs(toolChangesText(s.toolChanges)));
        sc.changeTime->setText(qs(tooling::formatMinSec(s.toolChangeSec)));
      }
      sc.worked->setText(qs(tooling::formatMinSec(s.timedSec)));
      showNumber(sc.adjust, s.adjustPct, under);
      // At exactly 100 percent the time used keeps the quiet background; at another value, say
      // 110, it turns white on the Path colour so that the override stands out.
      const bool adjusted = s.adjustPct != 100;
      // The label reads its text as rich text, so the time is escaped: a less-than sign or an
      // ampersand in it would otherwise be taken as markup.
      sc.used->setText(
          QStringLiteral("Cycle used <b>%1</b>").arg(qs(tooling::formatMinSec(s.totalSec)).toHtmlEscaped()));
      sc.used->setStyleSheet(
          adjusted ? QStringLiteral("background: %1; color: white; padding: 2px 6px;")
                         .arg(ui::hex(ui::Token::Path))
                   : QStringLiteral("background: %1; padding: 2px 6px;").arg(ui::hex(ui::Token::Plate)));
    }
    // Taken from the first lot size alone. A quote without lots shows nothing here.
    perPart_->setText(d.lots.empty() ? QString() : qs(tooling::formatMinSec(d.lots.front().secEach)));
  }

  QVBoxLayout* col_;
  // The shape of the widgets as built; empty until the first build().
  std::string shape_;
  // The shape as of the last update(), whether it was built or held back.
  std::string lastShape_;
  EditFn edit_;
  ReviewLive live_;
  QLabel* description_ = nullptr;
  QComboBox* material_ = nullptr;
  std::optional<std::uint64_t> materialsRev_;  // of the table the drop-down lists
  QLabel* perPart_ = nullptr;
  // One entry for each setup with operations, in the order built. The cells' callbacks hold
  // positions in it, so entries may be added or removed only in build().
  std::vector<SetupCells> setups_;
};

// The short prices of one part once the review is confirmed.
class ReviewPriceBlock : public QFrame {
 public:
  // The boxes are made once and kept, so typing in them is not disturbed when prices change. Their
  // names and values come with update(), which must run before they are used: edit_ and live_ are
  // empty until then, and calling an empty std::function throws.
  explicit ReviewPriceBlock(QWidget* parent) : QFrame(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 6, 0, 6);
    auto* line = new QHBoxLayout;
    label_ = boldLabel({}, this);
    line->addWidget(label_, 1);
    cost_ = cell(model::kMoney, {}, {}, this);
    margin_ = cell(model::kPercent, {}, {}, this);
    lots_ = new QLineEdit(this);
    lots_->setFixedWidth(112);
    for (auto [text, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Material per part, $", cost_}, {"Margin, % of price", margin_}, {"Lot sizes", lots_}}) {
      line->addWidget(softLabel(QString::fromUtf8(text), this));
      line->addWidget(w);
    }
    col->addLayout(line);
    col->addWidget(refusalOf({cost_, margin_}, this));
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(0);
    col->addLayout(grid_);
    cost_->setOnChange([this](std::optional<double> v) {
      // An edit fills one of three places, material cost, margin or lots, and leaves the other two
      // without a value. An emptied cost or margin is sent as 0.
      edit_(ReviewQuoteEdit{v.value_or(0), std::nullopt, std::nullopt});
    });
    margin_->setOnChange([this](std::optional<double> v) {
      edit_(ReviewQuoteEdit{std::nullopt, v.value_or(0), std::nullopt});
    });
    // `textEdited` comes from typing and not from setText(), so writing the stored lots into the
    // box sends no edit back. A text that lotsFromText() cannot read, as may happen halfway
    // through typing, is not sent and simply stays in the box.
    QObject::connect(lots_, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (auto lots = lotsFromText(t.toStdString()))
        edit_(ReviewQuoteEdit{std::nullopt, std::nullopt, *lots});
    });
    // Left, the box shows the stored lots again.
    QObject::connect(lots_, &QLineEdit::editingFinished, this, [this] {
      const auto d = live_.data();
      if (d) lots_->setText(qs(lotsText(d->quote.lots)));
    });
    // Turns a function of the quote settings into one without arguments that reads the part's
    // settings when called. `text` is copied into the inner lambda, as it would be gone once this
    // call returns; a missing part gives an empty text.
    const auto quoteText = [this](auto text) {
      return [this, text] {
        const auto d = live_.data();
        return d ? text(d->quote) : QString();
      };
    };
    ui::showsStored(cost_, "quote.materialCost",
                    quoteText([](const records::QuoteSettings& q) { return numberText(q.materialCost); }));
    ui::showsStored(margin_, "quote.marginPct",
                    quoteText([](const records::QuoteSettings& q) { return numberText(q.marginPct); }));
    ui::showsStored(lots_, "quote.lots",
                    quoteText([](const records::QuoteSettings& q) { return qs(lotsText(q.lots)); }));
  }

  void update(const quorrel::quote::QuoteData& d, const std::string& label, bool under, EditFn edit,
              ReviewLive live) {
    edit_ = std::move(edit);
    live_ = std::move(live);
    label_->setText(qs(label));
    cost_->setAccessibleName(qs(label + " material cost per part"));
    margin_->setAccessibleName(qs(label + " margin percent"));
    lots_->setAccessibleName(qs(label + " lot sizes"));
    showNumber(cost_, d.quote.materialCost, under);
    showNumber(margin_, d.quote.marginPct, under);
    showText(lots_, qs(lotsText(d.quote.lots)), under);
    // The grid holds labels alone and no stop for the keyboard, so it is made again at each
    // update() without comparing shapes. The boxes above it are kept.
    clearLayout(grid_);
    const QString cellStyle =
        QStringLiteral("padding: 2px 8px; border-bottom: 1px solid %1;").arg(ui::hex(ui::Token::Rule));
    QLabel* corner = ui::makeLabel(QStringLiteral("Per part"), "heading", this);
    corner->setStyleSheet(cellStyle + QStringLiteral("background: %1;").arg(ui::hex(ui::Token::PlateDeep)));
    grid_->addWidget(corner, 0, 0);
    // Column 0 holds the row names, so lot `c` stands in column c + 1: three lots fill columns 1
    // to 3. Without lots just the row names are left.
    for (std::size_t c = 0; c < d.lots.size(); ++c) {
      QLabel* h = ui::makeLabel(qs(lotHeader(d.lots[c].qty)), "heading", this);
      h->setStyleSheet(cellStyle + QStringLiteral("background: %1;").arg(ui::hex(ui::Token::PlateDeep)));
      h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->addWidget(h, 0, static_cast<int>(c) + 1);
    }
    struct Row {
      const char* label;
      // Names the price a row shows, so that one loop can draw the rows; another LotPrice amount
      // needs no more than a new entry in `rows`.
      double quorrel::quote::LotPrice::*field;
      bool strong;
    };
    const Row rows[] = {{"Cost per part", &quorrel::quote::LotPrice::costEach, false},
                        {"Price per part", &quorrel::quote::LotPrice::priceEach, true},
                        {"Lot total", &quorrel::quote::LotPrice::lotTotal, true}};
    int r = 1;
    for (const Row& row : rows) {
      const QString look =
          row.strong ? cellStyle +
                           QStringLiteral("font-weight: bold; background: %1;").arg(ui::hex(ui::Token::Plate))
                     : cellStyle;
      QLabel* l = ui::makeLabel(QString::fromUtf8(row.label), nullptr, this);
      l->setStyleSheet(look);
      grid_->addWidget(l, r, 0);
      for (std::size_t c = 0; c < d.lots.size(); ++c) {
        QLabel* v = ui::makeLabel(qs(base::formatDollars(d.lots[c].*row.field)), nullptr, this);
        v->setStyleSheet(look);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->addWidget(v, r, static_cast<int>(c) + 1);
      }
      ++r;
    }
  }

 private:
  EditFn edit_;
  QLabel* label_;
  ui::LooseNumberEdit* cost_;
  ui::LooseNumberEdit* margin_;
  QLineEdit* lots_;
  QGridLayout* grid_;
  ReviewLive live_;
};

// Builds the fixed frame: title bar, scrolled paper, tick box and report buttons. The sections and
// price blocks come from refresh(). The store hub, settings, materials and queries are kept by
// reference and must outlive the dialog.
ReviewDialog::ReviewDialog(QWidget* anyWidgetOfWindow, store::StoreHub& hub, model::SettingsStore& settings,
                           const tooling::MaterialTable& materials, quorrel::quote::QuoteQueries& queries)
    : ui::OverlayDialog(anyWidgetOfWindow),
      hub_(hub),
      settings_(settings),
      materials_(materials),
      queries_(queries) {
  setObjectName("reviewDialog");
  setAccessibleName("Review before pricing");
  setEscapeCloses(true);
  setSheetSize(4000, 0.96, 0.94);
  // The review reads at 13 px; set before its children, so they are styled once.
  sheet()->setStyleSheet(QStringLiteral("QWidget { font-size: 13px; }"));
  // Escape closes from inside a field as well.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  // Closing goes through the store: the flag is turned off there, and follow() closes the dialog
  // when it hears of the change. Calling close() here would leave that to the rejected handler.
  connect(escape, &QShortcut::activated, this, [this] { hub_.store().setReviewOpen(false); });
  connect(this, &ui::OverlayDialog::rejected, this, [this] {
    // Brings the flag into line when the dialog is rejected by itself; nothing is written when the
    // flag is already off.
    if (hub_.state().reviewOpen) hub_.store().setReviewOpen(false);
  });

  auto* outer = new QVBoxLayout(sheet());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QFrame(sheet());
  bar->setObjectName("reviewBar");
  bar->setStyleSheet(QStringLiteral("#reviewBar { background: %1; }").arg(ui::hex(ui::Token::PlateDeep)));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(12, 8, 12, 8);
  barRow->addWidget(boldLabel(QStringLiteral("Review before pricing"), bar));
  header_ = new ui::ElidedLabel({}, bar);
  header_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::InkSoft)));
  barRow->addWidget(header_, 1);
  auto* close = new ui::PlainButton(QStringLiteral("Close"), bar);
  close->setAccessibleName("Close");
  connect(close, &QPushButton::clicked, this, [this] { hub_.store().setReviewOpen(false); });
  barRow->addWidget(close);
  outer->addWidget(bar);

  auto* scroll = new QScrollArea(sheet());
  scroll_ = scroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The sheet's boxes are the stops: Tab never rings the whole sheet.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* back = new QWidget;
  back->setObjectName("reviewBack");
  back->setStyleSheet(QStringLiteral("#reviewBack { background: %1; }").arg(ui::hex(ui::Token::PlateDeep)));
  auto* backRow = new QHBoxLayout(back);
  auto* paper = new QFrame(back);
  paper->setObjectName("reviewSheet");
  paper->setStyleSheet("#reviewSheet { background: white; }");
  paper->setMaximumWidth(1000);
  backRow->addWidget(paper, 1, Qt::AlignHCenter | Qt::AlignTop);
  auto* col = new QVBoxLayout(paper);
  col->setContentsMargins(20, 16, 20, 16);
  col->setSpacing(8);
  auto* intro = new ui::RichLine(paper);
  intro->setWordWrap(true);
  intro->setSpans({{"Read down the times and settings. Change anything that is off, right here. ", false, ""},
                   {"Prices appear once you tick the box at the bottom.", true, ""}});
  col->addWidget(intro);
  warning_ = ui::makeLabel({}, nullptr, paper);
  warning_->setWordWrap(true);
  warning_->setStyleSheet(
      QStringLiteral("color: %1; border: 1px solid %1; padding: 6px;").arg(ui::hex(ui::Token::Warn)));
  col->addWidget(warning_);
  sections_ = new QVBoxLayout;
  col->addLayout(sections_);
  col->addWidget(softLabel(
      QStringLiteral("Depths, tools and tool paths are changed on the print, in the left panel."), paper));

  tickFrame_ = new QFrame(paper);
  tickFrame_->setObjectName("reviewTick");
  auto* tickRow = new QHBoxLayout(tickFrame_);
  tick_ = new QCheckBox(QStringLiteral("These times and settings look right to me."), tickFrame_);
  tick_->setAccessibleName(tick_->text());
  // The kit's ring marks the keys on it.
  tick_->setStyleSheet(
      QStringLiteral("QCheckBox { font-size: 15px; font-weight: 600; padding: 1px 3px;"
                     " border: 2px solid transparent; border-radius: 4px; outline: none; }"
                     "QCheckBox::indicator { width: 20px; height: 20px; }"));
  // What is compared is the tick as a text for the `confirmed` state, not the signature.
  ui::showsStored(tick_, "quote.reviewedSig",
                  [this] { return tickText(queries_.quoteReviewStatus().confirmed); });
  tickRow->addWidget(tick_);
  tickNote_ = ui::makeLabel({}, nullptr, tickFrame_);
  tickNote_->setWordWrap(true);
  tickRow->addWidget(tickNote_, 1);
  // `clicked` comes from the user and not from the setChecked() in refresh(), so showing the
  // stored state does not write it back.
  connect(tick_, &QCheckBox::clicked, this, [this](bool on) {
    // Asked for at the moment of the click and before the store begins its change, so what is
    // stored belongs to the times and settings as they stand then. Unticking takes the signature
    // away.
    const std::string sig = queries_.quoteReviewStatus().sig;
    hub_.store().setQuote([&](records::QuoteSettings& q) {
      if (on) {
        q.reviewedSig = sig;
      } else {
        q.reviewedSig.reset();
      }
    });
  });
  col->addWidget(tickFrame_);

  prices_ = new QWidget(paper);
  auto* priceCol = new QVBoxLayout(prices_);
  priceCol->setContentsMargins(0, 0, 0, 0);
  priceBlocks_ = new QVBoxLayout;
  priceCol->addLayout(priceBlocks_);
  auto* buttons = new QHBoxLayout;
  auto* customer = new ui::PrimaryButton(QStringLiteral("Customer PDF \u25b8"), prices_);
  customer->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border-color: %1; }").arg(ui::hex(ui::Token::Path)));
  auto* shop = new ui::PlainButton(QStringLiteral("Shop PDF"), prices_);
  connect(customer, &QPushButton::clicked, this, [this] {
    hub_.store().setReviewOpen(false);
    hub_.store().requestReport(store::ReportKind::Customer);
  });
  connect(shop, &QPushButton::clicked, this, [this] {
    hub_.store().setReviewOpen(false);
    hub_.store().requestReport(store::ReportKind::Shop);
  });
  buttons->addWidget(customer);
  buttons->addWidget(shop);
  buttons->addStretch(1);
  priceCol->addLayout(buttons);
  priceCol->addWidget(softLabel(QStringLiteral("The full cost breakdown is on the Quote tab."), prices_));
  col->addWidget(prices_);
  col->addStretch(1);
  scroll->setWidget(back);
  outer->addWidget(scroll, 1);

  connect(&hub_, &store::StoreHub::changed, this, &ReviewDialog::follow);
  // What was held back while a cell was typed in comes once the keyboard
  // has moved on.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The signal is for the whole application and arrives while the review is closed too.
    if (!isOpen()) return;
    // Tab moves the focus here without the scroll area: the whole box is
    // brought into view, not just its text cursor.
    if (now && scroll_->widget() && scroll_->widget()->isAncestorOf(now)) {
      // The box is measured in the scrolled widget's coordinates, and half its size plus 8 is
      // given as the margin around its middle. A box 72 wide gets 36 + 8 = 44 to each side, so it
      // shows whole with 8 px to spare.
      const QRect box(now->mapTo(scroll_->widget(), QPoint(0, 0)), now->size());
      scroll_->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + 8, box.height() / 2 + 8);
    }
    bool due = pending_;
    // Two things can be held back: a changed list of parts, noted in pending_, and a section whose
    // shape has moved on. The entry is tested for null because its widget may be gone.
    for (const auto& [id, section] : sectionById_) due = due || (section && section->stale());
    if (!due) return;
    // A section made again moves the keys in it: not under a key typed
    // since, which the next move of the keyboard comes back for.
    ui::laterUnlessKeyed(this, 0, [this] {
      // Nothing in the store has changed here, so false is passed and a cell with the focus is not
      // overwritten. The dialog is asked again whether it is open, as it may have closed in the
      // meantime.
      if (isOpen()) refresh(false);
    });
  });
  // Takes in the state as it is now, since the review may already be wanted before the first
  // change arrives.
  follow();
}

// The cells are deleted by the base class, after this class's own members are gone, and the
// handler reads those members.
ReviewDialog::~ReviewDialog() {
  // The cells going with the dialog move the focus: nothing to refresh then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Brings the dialog into line with the store. A closed review is not refreshed, so its widgets
// keep old values until the next opening, when refresh() runs right after open().
void ReviewDialog::follow() {
  const bool want = hub_.state().reviewOpen;
  if (want && !isOpen()) open();
  if (!want && isOpen()) close();
  if (want) refresh(true);
}

// `typing` must be made before the edit is applied: it sets typing_ for the length of this call,
// and a refresh() that runs within it then treats the change as the user's own and leaves the
// focused cell alone.
void ReviewDialog::edit(const std::string& partId, const ReviewEdit& e) {
  // Every edit comes from the focused cell or drop-down.
  TypingIn typing(typing_, QApplication::focusWidget());
  applyReviewEdit(hub_.store(), partId, e);
}

// Today's date is read at each call, so a review left open past midnight goes by the new day.
quorrel::quote::QuoteContext ReviewDialog::contextNow() const {
  const QDate today = QDate::currentDate();
  return quorrel::quote::quoteContext(settings_, today.year(), today.month(), today.day());
}

// Each data() call collects the whole quote again and picks out one part, so the result is current
// but takes work. The functions hold the dialog's `this` and are good only as long as the dialog
// lives; the part id is copied.
ReviewLive ReviewDialog::liveOf(const std::string& partId) {
  ReviewLive live;
  live.data = [this, partId]() -> std::optional<quorrel::quote::QuoteData> {
    for (auto& p : queries_.collectQuoteParts(std::nullopt, contextNow())) {
      if (p.id == partId) return std::move(p.data);
    }
    return std::nullopt;
  };
  live.units = [this] { return hub_.state().units; };
  return live;
}

void ReviewDialog::refresh(bool fromStore) {
  // Cleared first; sync() sets it again if it still has to hold back.
  pending_ = false;
  const store::State& st = hub_.state();
  // The state before the last change. A change that touches none of the fields compared below,
  // such as the review being opened, leaves `under` false.
  const store::State& was = hub_.before();
  // The stored values changed under the review, not by a keystroke of a
  // cell: cells with the focus show them too, and a section is made again
  // with the keyboard in it.
  const bool under = fromStore && !typing_ &&
                     (was.quote != st.quote || was.setups != st.setups || was.parts != st.parts ||
                      was.activePartId != st.activePartId || was.libraryRev != st.libraryRev ||
                      was.units != st.units || was.materialId != st.materialId);
  header_->setText(qs(reviewHeaderLine(*st.quote)));
  const quorrel::quote::QuoteContext context = contextNow();
  const auto parts = queries_.collectQuoteParts(std::nullopt, context);
  const std::string warning = quorrel::quote::untimedTabsWarning(queries_.untimedTabs(context));
  warning_->setText(qs(warning));
  warning_->setVisible(!warning.empty());
  const quorrel::quote::ReviewStatus review = queries_.quoteReviewStatus();

  std::vector<std::string> ids;
  for (const auto& p : parts) ids.push_back(p.id);
  // The heading uses the part's place in the store's list. For the active part the project is put
  // together from the store's working state by toProject(); for the others it is the one kept in
  // the list.
  auto labelOf = [&](const quorrel::quote::QuotePartEntry& e) {
    int index = 0;
    for (std::size_t i = 0; i < st.parts->size(); ++i) {
      if ((*st.parts)[i].id == e.id) index = static_cast<int>(i);
    }
    const records::Project project =
        e.active ? hub_.store().toProject() : *(*st.parts)[static_cast<std::size_t>(index)].project;
    return reviewPartLabel(e.data, model::partTitle(project, index));
  };
  // Widgets made after the dialog take their Tab places where they are drawn.
  QList<QWidget*> made;
  // Makes the widgets in `byId` match the current part ids. Equal lists in the same order leave
  // everything alone; otherwise the whole set is made again, so going from parts a, b to a, c
  // replaces the widget of a as well. It serves the sections and the price blocks alike.
  auto sync = [&](auto& byId, auto& order, QVBoxLayout* layout, auto make) {
    if (ids == order) return;
    // Not while a cell of a part that would go is being typed in.
    for (const auto& [id, w] : byId) {
      // Returns before anything is touched, and `order` keeps the old list, so the next refresh()
      // finds the difference again.
      if (holdsFocus(w)) {
        pending_ = true;
        return;
      }
    }
    for (auto& [id, w] : byId) {
      if (w) w->deleteLater();
    }
    byId.clear();
    for (const auto& id : ids) {
      auto* w = make();
      layout->addWidget(w);
      byId[id] = w;
      made << w;
    }
    order = ids;
  };
  sync(sectionById_, sectionOrder_, sections_, [this] { return new ReviewPartSection(sheet()); });
  const bool confirmed = review.confirmed;
  for (const auto& p : parts) {
    const std::string partId = p.id;
    const auto section = sectionById_.find(p.id);
    // A part added while sync() holds back has no section yet and is skipped; it gets one at the
    // refresh after the keyboard has left.
    if (auto* s = section == sectionById_.end() ? nullptr : section->second.data()) {
      const bool rebuilt = s->update(
          p.data, labelOf(p), materials_, under, [this, partId](const ReviewEdit& e) { edit(partId, e); },
          liveOf(partId));
      // A rebuilt section has new cells that need their Tab places. One made just now by sync() is
      // rebuilt too, as its first update() builds it, but is already in the list.
      if (rebuilt && !made.contains(s)) made << s;
    }
  }
  const ReviewTickState tick = reviewTick(review.timed, review.noRate, review.confirmed);
  tick_->setChecked(tick.checked);
  tick_->setEnabled(tick.enabled);
  tickNote_->setText(qs(tick.note));
  tickNote_->setStyleSheet(
      QStringLiteral("color: %1;").arg(ui::hex(tick.noteWarn ? ui::Token::Warn : ui::Token::InkSoft)));
  const QString frame = QStringLiteral("#reviewTick { border: 2px solid %1; border-radius: 6px; }")
                            .arg(ui::hex(confirmed ? ui::Token::Stock : ui::Token::Path));
  // Setting a style sheet restyles the frame and its children even when the text is the same, so
  // it is set only on a change.
  if (tickFrame_->styleSheet() != frame) tickFrame_->setStyleSheet(frame);
  prices_->setVisible(confirmed);
  // Without confirmation the blocks are hidden and not brought up to date. Their part list is
  // compared again at the next confirmed refresh.
  if (confirmed) {
    sync(priceById_, priceOrder_, priceBlocks_, [this] { return new ReviewPriceBlock(prices_); });
    for (const auto& p : parts) {
      const std::string partId = p.id;
      const auto block = priceById_.find(p.id);
      if (auto* b = block == priceById_.end() ? nullptr : block->second.data()) {
        b->update(
            p.data, labelOf(p), under, [this, partId](const ReviewEdit& e) { edit(partId, e); },
            liveOf(partId));
      }
    }
  }
  // Done last, once the new sections and price blocks are in their layouts, so that the Tab order
  // can follow where they stand.
  if (!made.isEmpty()) ui::fitTabOrder(sheet(), made);
}

}  // namespace quorrel::panels::quote
