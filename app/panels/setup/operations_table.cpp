#include "app/panels/setup/operations_table.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/model/settings.h"
#include "app/panels/setup/panel_support.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/link_lines.h"
#include "app/ui/number_field_model.h"
#include "app/ui/readouts.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/stored_value.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/ui_scale.h"
#include "app/ui/window_manners.h"

namespace quorrel::panels::setup {

namespace {
constexpr int kRowHeight = 28;
constexpr int kGripWidth = 7;
// The row a cell's widget stands in, kept on the widget.
constexpr char kRowProperty[] = "opsRow";

// The heading line of a setup: its name, and the machine it runs on.
ui::Spans headingSpans(const std::string& setupName, const std::string& machineName) {
  return {{setupName, true, ""}, {" on " + machineName, false, "ink-soft"}};
}

// The table's own rules, with the header's sizes at the interface zoom.
QString tableSheet(const ui::UiScale& scale) {
  return QString(
             "QTableView { background: #ffffff; gridline-color: %1; border: none; "
             "selection-background-color: %2; selection-color: %3; }"
             " QTableView#timeColumn { border-left: 1px solid %1; }"
             " QHeaderView::section { background: %4; color: %3; border: none; "
             "border-bottom: 1px solid %1; border-right: 1px solid %1; padding: 0px %5px 0px %6px; "
             "font-size: %7px; font-weight: 600; }")
      .arg(ui::hex(ui::Token::Rule), ui::hex(ui::Token::LayoutWash), ui::hex(ui::Token::Ink),
           ui::hex(ui::Token::Plate))
      .arg(scale.px(8))
      .arg(scale.px(4))
      .arg(scale.px(11));
}

// The No. cell of a layer: the two arrows and the numbered badge.
class NumberCell : public QWidget {
 public:
  NumberCell(store::StoreHub& hub, std::string id, const ui::UiScale& scale)
      : hub_(hub), id_(std::move(id)), scale_(scale) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(2);
    up_ = new ui::PlainButton("▲");
    down_ = new ui::PlainButton("▼");
    // The row's description box takes Alt+Up and Alt+Down for them.
    up_->setToolTip("Run earlier (Alt+Up)");
    down_->setToolTip("Run later (Alt+Down)");
    for (QPushButton* b : {up_, down_}) {
      b->setFixedSize(scale.px(20), scale.px(20));
      b->setStyleSheet(QString("padding: 0px; font-size: %1px;").arg(scale.px(9)));
      b->setFocusPolicy(Qt::NoFocus);
      l->addWidget(b);
    }
    badge_ = new QLabel;
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFixedSize(scale.px(20), scale.px(20));
    l->addWidget(badge_);
    l->addStretch(1);
    connect(up_, &QPushButton::clicked, this, [this] { hub_.store().moveLayer(id_, -1); });
    connect(down_, &QPushButton::clicked, this, [this] { hub_.store().moveLayer(id_, +1); });
  }
  void showView(const OpsRow& r) {
    up_->setAccessibleName(qs("Move " + r.name + " up"));
    down_->setAccessibleName(qs("Move " + r.name + " down"));
    up_->setEnabled(r.canUp);
    down_->setEnabled(r.canDown);
    QColor c(qs(r.color));
    if (!c.isValid()) c = ui::color(ui::Token::Layout);
    badge_->setText(QString::number(r.number));
    badge_->setStyleSheet(QString("background: %1; color: #ffffff; border-radius: %2px; font-size: %3px; "
                                  "font-weight: 600;")
                              .arg(c.name())
                              .arg(scale_.px(10))
                              .arg(scale_.px(11)));
  }

 private:
  store::StoreHub& hub_;
  std::string id_;
  ui::UiScale scale_;
  QPushButton* up_;
  QPushButton* down_;
  QLabel* badge_;
};

// The adjustment cell: the sentence around the percent box.
class AdjustCell : public QWidget {
 public:
  AdjustCell(store::StoreHub& hub, std::string setupId) : hub_(hub), id_(std::move(setupId)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(6, 0, 6, 0);
    l->setSpacing(4);
    before_ = ui::makeLabel({});
    // A box that shows the stored percent again only when the focus leaves,
    // so clearing it does not snap back to 100 under the cursor.
    box_ = new ui::LooseNumberEdit(model::kPercent, true, std::nullopt, 56);  // at the zoom of its table
    // As tall as the row at any zoom: a box keeps 14 px for its text however
    // small the zoomed text is.
    box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    box_->setToolTip(
        "Your own call on the timed cycle. 100 uses it as timed, 120 quotes 20% longer, 90 quotes 10% "
        "shorter.");
    after_ = ui::makeLabel({});
    // Why a typed text is refused, after the sentence.
    note_ = new ui::RefusalNote;
    note_->setWordWrap(false);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    note_->watch(box_);
    l->addWidget(before_);
    l->addWidget(box_);
    l->addWidget(after_);
    l->addWidget(note_);
    l->addStretch(1);
    // A blank, 0 or a negative removes the adjustment; past the most a
    // shop can meet is refused.
    box_->setFloor(-std::numeric_limits<double>::infinity());
    box_->setOnChange([this](std::optional<double> typed) {
      store::SetupQuotePatch patch;
      patch.cycleAdjustPct = cycleAdjustFromTyped(typed);
      hub_.store().patchSetupQuote(id_, patch);
    });
    ui::showsStored(box_, "setup.cycleAdjustPct", [this] {
      const records::Ref<records::Setup> setup = store::findSetup(*hub_.state().setups, id_);
      return qs(ui::looseNumberText(setup ? setup->cycleAdjustPct.value_or(100) : 100, std::nullopt));
    });
  }
  void showView(const OpsRow& r) {
    before_->setText(qs(r.text));
    after_->setText(qs(r.after));
    box_->setAccessibleName(qs(r.setupName + " cycle time adjustment, percent"));
    box_->setValue(r.storedPercent.value_or(100));
  }
  ui::LooseNumberEdit* box() const { return box_; }

 private:
  store::StoreHub& hub_;
  std::string id_;
  QLabel* before_;
  ui::LooseNumberEdit* box_;
  QLabel* after_;
  ui::RefusalNote* note_;
};
}  // namespace

// The rows as both views draw them, worked out from the rows on demand, and
// after them one row that the check list's widget covers.
class OpsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  const std::vector<OpsRow>& rows() const { return rows_; }
  // Rows of another shape: the views forget every row and its widgets.
  void reset(std::vector<OpsRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  // Rows of the same shape from `begin` on: only the runs of rows that
  // changed are drawn again, and are added to `changed`.
  void replaceRows(int begin, std::vector<OpsRow> rows, std::vector<int>& changed) {
    const std::size_t from = changed.size();
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const std::size_t i = static_cast<std::size_t>(begin) + j;
      if (i >= rows_.size() || rows_[i] == rows[j]) continue;
      rows_[i] = std::move(rows[j]);
      changed.push_back(static_cast<int>(i));
    }
    const int last = static_cast<int>(kOpsColumnCount) - 1;
    for (std::size_t k = from; k < changed.size();) {
      std::size_t end = k + 1;
      while (end < changed.size() && changed[end] == changed[end - 1] + 1) ++end;
      emit dataChanged(index(changed[k], 0), index(changed[end - 1], last));
      k = end;
    }
  }
  void setHeadings(const QStringList& headings) {
    if (headings == headings_) return;
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(kOpsColumnCount) - 1);
  }
  // The bold time and the part's larger total follow the table's font and
  // zoom.
  void setFonts(const QFont& base, int bigPx) {
    QFont bold = base;
    bold.setBold(true);
    QFont big = bold;
    big.setPixelSize(bigPx);
    if (bold == bold_ && big == big_) return;
    bold_ = bold;
    big_ = big;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size()) + 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(kOpsColumnCount);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Only a layer is chosen here: a heading, a total, the part's row and
    // the check list's are never selected.
    if (static_cast<std::size_t>(index.row()) >= rows_.size() ||
        rows_[static_cast<std::size_t>(index.row())].kind != OpsRowKind::Layer)
      return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kOpsColumnCount))
      return {};
    if (role == Qt::DisplayRole) return section < headings_.size() ? headings_[section] : QString();
    if (role == Qt::TextAlignmentRole) return alignment(operationsTableColumns[section].right);
    // A column narrowed below its heading cuts it short; the whole on hover.
    if (role == Qt::ToolTipRole) return section < headings_.size() ? headings_[section] : QString();
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const OpsRow& r = rows_[static_cast<std::size_t>(index.row())];
    const auto c = static_cast<std::size_t>(index.column());
    const bool time = c == kTimeColumn;
    switch (r.kind) {
      case OpsRowKind::Heading:
        if (time && role == Qt::TextAlignmentRole) return alignment(true);
        return {};
      case OpsRowKind::Layer:
        if (role == Qt::BackgroundRole && r.active) return QBrush(ui::color(ui::Token::LayoutWash));
        // The name is the cell's text too, for the rows whose box is not made.
        if (c == 1 && role == Qt::DisplayRole) return qs(r.name);
        if (c < 2) return role == Qt::TextAlignmentRole ? alignment(false) : QVariant();
        if (role == Qt::DisplayRole) return qs(r.cells[c]);
        if (role == Qt::TextAlignmentRole) return alignment(operationsTableColumns[c].right);
        if (role == Qt::ToolTipRole && c == 2) return plainTip(qs(r.cells[c]));
        if (role == Qt::FontRole && time) return bold_;
        return {};
      case OpsRowKind::Total:
        if (c == 0 || c >= 8) {
          if (role == Qt::DisplayRole) return qs(c == 0 ? r.text : r.cells[c]);
          if (role == Qt::TextAlignmentRole) return alignment(c != 0);
          if (role == Qt::FontRole && time) return bold_;
        }
        return {};
      case OpsRowKind::Adjust:
        if (!time) return {};
        if (role == Qt::DisplayRole) return qs(r.cells[c]);
        if (role == Qt::TextAlignmentRole) return alignment(true);
        if (role == Qt::FontRole) return bold_;
        if (role == Qt::ForegroundRole)
          return QBrush(ui::color(r.percent == 100 ? ui::Token::InkSoft : ui::Token::Path));
        return {};
      case OpsRowKind::Part:
        if (c != 0 && !time) return {};
        if (role == Qt::DisplayRole) return qs(time ? r.cells[c] : r.text);
        if (role == Qt::TextAlignmentRole) return alignment(time);
        if (role == Qt::FontRole) return time ? big_ : bold_;
        if (role == Qt::ForegroundRole && time) return QBrush(ui::color(ui::Token::LayoutDeep));
        return {};
    }
    return {};
  }

 private:
  static QVariant alignment(bool right) {
    return static_cast<int>(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
  }

  std::vector<OpsRow> rows_;
  QStringList headings_;
  QFont bold_;
  QFont big_;
};

OperationsTable::OperationsTable(store::StoreHub& hub, QWidget* parent) : QWidget(parent), hub_(hub) {
  setAccessibleName("Operations table");
  if (const model::SettingsStore* settings = hub_.store().env().settings)
    stored_ = sizedWidths(model::loadOpsColumnWidths(*settings));
  widths_ = columnWidths(stored_);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // One sheet for both views, set before they are made: a sheet on each,
  // or a view made elsewhere and moved in, would style them all again.
  scale_ = ui::UiScale(hub_.state().uiZoom);
  setStyleSheet(tableSheet(scale_));
  auto* tables = new QHBoxLayout;
  tables->setSpacing(0);
  model_ = new OpsModel(this);
  table_ = new QTableView(this);
  table_->setModel(model_);
  table_->setAccessibleName("Operations");
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFocusPolicy(Qt::NoFocus);
  // Tab goes from the fields in the rows on through the window, not round
  // the table's cells.
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(scale_.px(kRowHeight));
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // By pixel: the check list's row may be taller than the view, and by row
  // it would only ever show its top.
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setWordWrap(false);
  // A row chosen by a click stays under the pointer: the table scrolls to
  // the active row itself when the layer was chosen elsewhere.
  table_->setAutoScroll(false);
  table_->setColumnHidden(static_cast<int>(kTimeColumn), true);
  tables->addWidget(table_, 1);

  // The Time column stays at the right edge while the table scrolls
  // sideways: a second view of the same model, showing that column alone.
  frozen_ = new QTableView(this);
  frozen_->setObjectName("timeColumn");
  frozen_->setModel(model_);
  frozen_->setSelectionModel(table_->selectionModel());
  frozen_->setAccessibleName("Time");
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
  frozen_->verticalHeader()->hide();
  frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->verticalHeader()->setDefaultSectionSize(scale_.px(kRowHeight));
  frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  frozen_->setAutoScroll(false);
  for (std::size_t c = 0; c < kTimeColumn; ++c) frozen_->setColumnHidden(static_cast<int>(c), true);
  timeBox_ = new QVBoxLayout;
  timeBox_->setContentsMargins(0, 0, 0, 0);
  timeBox_->addWidget(frozen_);
  tables->addLayout(timeBox_);
  outer->addLayout(tables, 1);

  connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, table_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRowWidgets(); });
  // A new interface zoom changes the header's height: the Time column's
  // header follows, so its rows stay level with the table's.
  connect(table_->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] {
    placeFrozen();
    placeGrips();
  });
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeGrips(); });
  connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeGrips(); });
  connect(table_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeFrozen(); });
  // The bar shows and hides after its range changes.
  table_->horizontalScrollBar()->installEventFilter(this);
  // A drag over the rows marks none of them: only a press chooses a layer.
  table_->viewport()->installEventFilter(this);
  frozen_->viewport()->installEventFilter(this);
  connect(table_, &QTableView::pressed, this, [this](const QModelIndex& index) { selectRowOf(index.row()); });
  connect(frozen_, &QTableView::pressed, this,
          [this](const QModelIndex& index) { selectRowOf(index.row()); });

  for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
    QHeaderView* header = c == kTimeColumn ? frozen_->horizontalHeader() : table_->horizontalHeader();
    auto* grip = new ui::SplitterHandle(
        Qt::Horizontal, QString(), [this, c] { return dragStart(c); }, header);
    grip->setFixedWidth(kGripWidth);
    grip->setToolTip("Drag to size this column. Double-click to put it back.");
    connect(grip, &ui::SplitterHandle::sizeDragged, this,
            [this, c](int start, int delta) { dragTo(c, draggedWidth(c, start, delta, scale_.factor())); });
    connect(grip, &ui::SplitterHandle::resetRequested, this, [this, c] { resetColumn(c); });
    grip->installEventFilter(this);
    grips_.push_back(grip);
  }

  applyWidths();
  connect(&hub_, &store::StoreHub::changed, this, [this] { refresh(); });
  // A control of a row tabbed to out of view is scrolled into it. The view
  // makes the row of a focused box its current one: the row marked stays
  // the active layer's.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || !table_->viewport()->isAncestorOf(now)) return;
    // A box clicked into is where the pointer is: it is not scrolled.
    if (QApplication::mouseButtons() == Qt::NoButton) showFocused(now);
    selectActive();
  });
  refresh();
}

// The table's children outlive this object's own part of the teardown; they
// must not call back into it.
OperationsTable::~OperationsTable() {
  QObject::disconnect(table_->horizontalHeader(), nullptr, this, nullptr);
  QObject::disconnect(table_->horizontalScrollBar(), nullptr, this, nullptr);
  QObject::disconnect(table_, nullptr, this, nullptr);
  QObject::disconnect(frozen_, nullptr, this, nullptr);
}

void OperationsTable::selectRowOf(int row) {
  const std::vector<OpsRow>& rows = model_->rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const OpsRow& r = rows[static_cast<std::size_t>(row)];
  if (r.kind == OpsRowKind::Layer) {
    chooseClicked(r.layerId);
  } else {
    // The press cleared the view's selection: the chosen layer's row is
    // marked again.
    selectActive();
  }
}

void OperationsTable::chooseClicked(const std::string& layerId) {
  clicking_ = true;
  hub_.store().selectLayer(layerId);
  clicking_ = false;
}

void OperationsTable::refresh() {
  const store::State& s = hub_.state();
  // What the focus is on, put back after the rows are made again.
  const FocusPlace held = focusPlace();
  remaking_ = true;
  // The table is drawn at the interface zoom: its header, its rows and the
  // widgets in them are sized again, so the rows are made anew.
  if (const ui::UiScale zoom(s.uiZoom); zoom != scale_) {
    scale_ = zoom;
    setStyleSheet(tableSheet(scale_));
    for (QTableView* view : {static_cast<QTableView*>(table_), frozen_}) {
      view->verticalHeader()->setMinimumSectionSize(scale_.px(kRowHeight));
      view->verticalHeader()->setDefaultSectionSize(scale_.px(kRowHeight));
    }
    checks_ = nullptr;
    applyWidths();
  }
  if (s.units != units_ || model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty()) {
    units_ = s.units;
    QStringList headings;
    for (std::size_t c = 0; c < kOpsColumnCount; ++c) headings << qs(columnHeading(c, units_));
    model_->setHeadings(headings);
    applyWidths();
    for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
      grips_[c]->setAccessibleName(QString("%1 column width").arg(operationsTableColumns[c].heading));
    }
  }
  model_->setFonts(table_->font(), scale_.px(14));
  updateRows();
  placeRowWidgets();
  refreshChecks();
  if (unchained_) chainTabs();
  remaking_ = false;
  placeFocus(held);
}

void OperationsTable::updateRows() {
  const store::State& s = hub_.state();
  const records::Ref<store::SetupTimings> timings = hub_.setupTimings();
  const std::uint64_t revision = hub_.timingRevision();
  const std::string activeId = activeLayerIdOf(s);
  const records::Ref<records::Setup> activeSetup = store::activeSetup(s);
  const std::vector<OpsRow>& current = model_->rows();
  // Each setup's rows are made again only when what they show changed; a
  // keystroke in one layer of thousands remakes one setup's rows.
  std::vector<Block> blocks;
  blocks.reserve(s.setups->size());
  std::vector<std::pair<std::size_t, SetupRows>> made;
  bool reshaped = !checks_ || blocks_.size() != s.setups->size();
  int number = 1;
  int at = 0;
  double adjustedSum = 0;
  double timedSum = 0;
  for (std::size_t si = 0; si < s.setups->size(); ++si) {
    const records::Ref<records::Setup>& setup = (*s.setups)[si];
    Block b{setup, revision, number, setup == activeSetup ? activeId : std::string(), s.units, at, 0, 0, 0};
    const Block* old = si < blocks_.size() ? &blocks_[si] : nullptr;
    if (old && old->setup == setup && old->timingRevision == revision && old->firstNumber == number &&
        old->activeId == b.activeId && old->units == b.units) {
      b.count = old->count;
      b.timedSec = old->timedSec;
      b.adjustedSec = old->adjustedSec;
      reshaped = reshaped || old->begin != at;
    } else {
      SetupRows rows = buildSetupRows(*setup, timings && si < timings->size() ? &(*timings)[si] : nullptr,
                                      number, b.activeId, s.units);
      b.count = static_cast<int>(rows.rows.size());
      b.timedSec = rows.timedSec;
      b.adjustedSec = rows.adjustedSec;
      // The same rows of the same layers keep their spans and widgets.
      bool same = old && old->begin == at && old->count == b.count;
      for (int j = 0; same && j < b.count; ++j) {
        const OpsRow& was = current[static_cast<std::size_t>(at + j)];
        const OpsRow& now = rows.rows[static_cast<std::size_t>(j)];
        same = was.kind == now.kind && was.layerId == now.layerId && was.setupId == now.setupId;
      }
      reshaped = reshaped || !same;
      made.emplace_back(si, std::move(rows));
    }
    number += static_cast<int>(setup->layers->size());
    at += b.count;
    adjustedSum += b.adjustedSec;
    timedSum += b.timedSec;
    blocks.push_back(std::move(b));
  }
  OpsRow part = partRow(adjustedSum, timedSum);

  if (reshaped) {
    // Rows of setups that did not change are taken over as they are.
    std::vector<OpsRow> rows;
    rows.reserve(static_cast<std::size_t>(at) + 1);
    std::size_t k = 0;
    for (std::size_t si = 0; si < blocks.size(); ++si) {
      if (k < made.size() && made[k].first == si) {
        auto& fresh = made[k++].second.rows;
        rows.insert(rows.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
      } else {
        const auto from = current.begin() + blocks_[si].begin;
        rows.insert(rows.end(), from, from + blocks_[si].count);
      }
    }
    rows.push_back(std::move(part));
    blocks_ = std::move(blocks);
    rebuild(std::move(rows));
    return;
  }
  blocks_ = std::move(blocks);
  std::vector<int> changed;
  for (auto& [si, rows] : made) model_->replaceRows(blocks_[si].begin, std::move(rows.rows), changed);
  std::vector<OpsRow> last;
  last.push_back(std::move(part));
  model_->replaceRows(at, std::move(last), changed);
  for (int i : changed) showRowWidgets(i, model_->rows()[static_cast<std::size_t>(i)]);
  if (!changed.empty()) selectActive();
}

void OperationsTable::rebuild(std::vector<OpsRow> next) {
  table_->clearSpans();
  // The views keep each row's height and hidden flag by its place through a
  // reset: the check list's row gives back its own.
  const int checksRow = model_->rowCount() - 1;
  for (QTableView* view : {static_cast<QTableView*>(table_), frozen_}) {
    view->setRowHidden(checksRow, false);
    view->verticalHeader()->resizeSection(checksRow, view->verticalHeader()->defaultSectionSize());
  }
  // A box in a row hands on its keys before its row goes: on its way out
  // Qt would hand them on to another row's box, which would choose that
  // row's layer. The refresh puts them back on the row's box made anew.
  ui::handOnKeysOf(table_->viewport());
  model_->reset(std::move(next));
  const std::vector<OpsRow>& rows = model_->rows();
  // Only the spans here: the rows' widgets are made for the rows in view
  // (placeRowWidgets), so a quote of thousands of layers makes a screenful.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    switch (rows[static_cast<std::size_t>(i)].kind) {
      case OpsRowKind::Heading:
      case OpsRowKind::Adjust:
      case OpsRowKind::Part:
        table_->setSpan(i, 0, 1, static_cast<int>(kTimeColumn));
        break;
      case OpsRowKind::Total:
        table_->setSpan(i, 0, 1, 8);
        break;
      case OpsRowKind::Layer:
        break;
    }
  }
  withWidgets_.clear();
  // The part's check list is the last row, across the table, so it scrolls
  // under the headings after the rows rather than taking their room.
  const int last = static_cast<int>(rows.size());
  table_->setSpan(last, 0, 1, static_cast<int>(kTimeColumn));
  checks_ = new QWidget;
  checks_->setAccessibleName("Check list");
  // A click on it selects no row (see eventFilter); the wheel over it still
  // scrolls the table.
  checks_->setProperty(kRowProperty, last);
  auto* cl = new QVBoxLayout(checks_);
  cl->setContentsMargins(8, 6, 8, 6);
  cl->setSpacing(2);
  checkHeading_ = ui::makeLabel({});
  checkHeading_->setStyleSheet(QString("color: %1; font-weight: 600;").arg(ui::hex(ui::Token::Warn)));
  ui::showsStored(checkHeading_, "checks.heading", [this] { return qs(checksNow().heading); });
  cl->addWidget(checkHeading_);
  // A line per check, made for the lines in view only.
  checkLines_ = new ui::LinkLines(1, qs(quorrel::quote::goToOperationText));
  connect(checkLines_, &ui::LinkLines::linkClicked, this, [this](int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= shownChecks_.items.size()) return;
    const std::optional<std::string> id = shownChecks_.items[static_cast<std::size_t>(i)].layerId;
    if (!id) return;
    hub_.store().batch([&] {
      hub_.store().selectLayer(*id);
      hub_.store().setBottomTab(store::BottomTab::Ops);
    });
  });
  cl->addWidget(checkLines_);
  setCellWidget(last, 0, checks_);
  checks_->installEventFilter(this);      // its row follows its height
  checkLines_->installEventFilter(this);  // its links made late take their Tab places
  shownChecks_ = {};
  placeChecks();  // hidden until there is something to check
  selectActive();
}

void OperationsTable::selectActive() {
  const std::vector<OpsRow>& rows = model_->rows();
  int activeRow = -1;
  for (int i = 0; i < static_cast<int>(rows.size()) && activeRow < 0; ++i) {
    if (rows[static_cast<std::size_t>(i)].active) activeRow = i;
  }
  if (activeRow >= 0) {
    if (table_->currentIndex().row() != activeRow ||
        !table_->selectionModel()->isRowSelected(activeRow, {})) {
      table_->selectRow(activeRow);
    }
    // A layer chosen elsewhere is brought into view; one clicked here is in
    // view under the pointer, where it stays.
    const std::string& id = rows[static_cast<std::size_t>(activeRow)].layerId;
    if (id != revealed_) {
      revealed_ = id;
      if (!clicking_ && table_->isVisible()) table_->scrollTo(table_->currentIndex());
    }
  } else {
    table_->clearSelection();
  }
}

QWidget* OperationsTable::cellWidget(int row, int column) const {
  return table_->indexWidget(model_->index(row, column));
}

void OperationsTable::setCellWidget(int row, int column, QWidget* widget) {
  table_->setIndexWidget(model_->index(row, column), widget);
}

void OperationsTable::makeRowWidgets(int i, const OpsRow& r) {
  switch (r.kind) {
    case OpsRowKind::Heading: {
      auto* line = new ui::RichLine;
      line->setContentsMargins(6, 0, 6, 0);
      line->setProperty(kRowProperty, i);
      ui::showsStored(line, "setup.name", [this, id = r.setupId] {
        const records::Ref<records::Setup> setup = store::findSetup(*hub_.state().setups, id);
        return setup ? ui::spansToHtml(headingSpans(setup->name, setup->machine.name)) : QString();
      });
      setCellWidget(i, 0, line);
      break;
    }
    case OpsRowKind::Layer: {
      auto* cell = new NumberCell(hub_, r.layerId, scale_);
      cell->setProperty(kRowProperty, i);
      setCellWidget(i, 0, cell);
      auto* edit = new QLineEdit;
      edit->setAccessibleName("Description");
      edit->setFrame(false);
      edit->setProperty("layerId", qs(r.layerId));
      edit->setProperty(ui::kFocusChooses, true);
      edit->setProperty(kRowProperty, i);
      edit->installEventFilter(this);
      const std::string id = r.layerId;
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& t) {
        hub_.store().patchLayer(id, [name = us(t)](records::Layer& l) { l.name = name; });
      });
      ui::showsStored(edit, "layer.name", [this, id] {
        const store::LayerPlace place = store::findLayer(*hub_.state().setups, id);
        return place.layer ? qs(place.layer->name) : QString();
      });
      setCellWidget(i, 1, edit);
      break;
    }
    case OpsRowKind::Adjust: {
      auto* cell = new AdjustCell(hub_, r.setupId);
      cell->setProperty(kRowProperty, i);
      setCellWidget(i, 0, cell);
      break;
    }
    case OpsRowKind::Total:
    case OpsRowKind::Part:
      return;
  }
  withWidgets_.insert(i);
  unchained_ = true;
  showRowWidgets(i, r);
}

void OperationsTable::showRowWidgets(int i, const OpsRow& r) {
  switch (r.kind) {
    case OpsRowKind::Heading:
      if (auto* line = qobject_cast<ui::RichLine*>(cellWidget(i, 0))) {
        line->setSpans(headingSpans(r.setupName, r.machineName));
      }
      break;
    case OpsRowKind::Layer:
      if (auto* cell = dynamic_cast<NumberCell*>(cellWidget(i, 0))) cell->showView(r);
      if (auto* edit = qobject_cast<QLineEdit*>(cellWidget(i, 1))) {
        if (edit->text() != qs(r.name)) edit->setText(qs(r.name));
      }
      break;
    case OpsRowKind::Adjust:
      if (auto* cell = dynamic_cast<AdjustCell*>(cellWidget(i, 0))) cell->showView(r);
      break;
    case OpsRowKind::Total:
    case OpsRowKind::Part:
      break;
  }
}

void OperationsTable::placeRowWidgets() {
  const std::vector<OpsRow>& rows = model_->rows();
  const int count = static_cast<int>(rows.size());
  if (count == 0) return;
  // The rows in view and a few on either side, so a small scroll shows
  // rows already made.
  constexpr int kSpare = 8;
  const int height = table_->viewport()->height();
  int first = std::max(0, table_->rowAt(0));
  int last = height > 0 ? table_->rowAt(height - 1) : first;
  if (last < 0) last = count - 1;  // the rows end above the bottom
  first = std::max(0, first - kSpare);
  last = std::min(count - 1, last + kSpare);
  // The first and the last control of the table are always made, so Tab
  // into the table from either side lands on them, wherever it is scrolled.
  auto takesKeys = [&rows](int i) {
    const OpsRowKind kind = rows[static_cast<std::size_t>(i)].kind;
    return kind == OpsRowKind::Layer || kind == OpsRowKind::Adjust;
  };
  int firstControl = 0;
  while (firstControl < count && !takesKeys(firstControl)) ++firstControl;
  int lastControl = count - 1;
  while (lastControl >= 0 && !takesKeys(lastControl)) --lastControl;
  // The controls Tab and Shift+Tab go to from the one being typed in are
  // made too, however far it was scrolled from the rows in view.
  QWidget* focus = QApplication::focusWidget();
  int before = -1;
  int after = -1;
  if (const int at = focus && table_->viewport()->isAncestorOf(focus) ? rowOf(focus) : -1; at >= 0) {
    for (int i = at - 1; i >= 0 && before < 0; --i) before = takesKeys(i) ? i : -1;
    for (int i = at + 1; i < count && after < 0; ++i) after = takesKeys(i) ? i : -1;
  }
  auto wanted = [&](int i) {
    return (i >= first && i <= last) || i == firstControl || i == lastControl || i == before || i == after;
  };
  // Rows gone out of view give their widgets back, but not the one being
  // typed in.
  for (auto it = withWidgets_.begin(); it != withWidgets_.end();) {
    const int i = *it;
    if (wanted(i)) {
      ++it;
      continue;
    }
    bool typing = false;
    for (int c : {0, 1}) {
      QWidget* w = cellWidget(i, c);
      if (w && focus && (w == focus || w->isAncestorOf(focus))) typing = true;
    }
    if (typing) {
      ++it;
      continue;
    }
    setCellWidget(i, 0, nullptr);
    setCellWidget(i, 1, nullptr);
    it = withWidgets_.erase(it);
  }
  for (int i : {firstControl, lastControl, before, after}) {
    if (i >= 0 && i < count && !withWidgets_.count(i)) makeRowWidgets(i, rows[static_cast<std::size_t>(i)]);
  }
  for (int i = first; i <= last; ++i) {
    if (!withWidgets_.count(i)) makeRowWidgets(i, rows[static_cast<std::size_t>(i)]);
  }
  // A refresh chains the rows once it is done.
  if (unchained_ && !remaking_) chainTabs();
}

CheckListView OperationsTable::checksNow() const {
  const model::Rates rates =
      hub_.store().env().settings ? model::loadShopRates(*hub_.store().env().settings) : model::Rates{};
  const records::Ref<store::SetupTimings> timings = hub_.setupTimings();
  return partCheckList(hub_.state(), hub_.store().toProject(), materialsOf(hub_), rates, timings.get());
}

void OperationsTable::refreshChecks() {
  CheckListView v = checksNow();
  if (v == shownChecks_) return;
  shownChecks_ = std::move(v);
  checkHeading_->setText(qs(shownChecks_.heading));
  std::vector<ui::TextLine> lines;
  lines.reserve(shownChecks_.items.size());
  for (const auto& item : shownChecks_.items) lines.push_back({qs(item.text), item.layerId.has_value()});
  checkLines_->setLines(std::move(lines));
  placeChecks();
}

void OperationsTable::placeChecks() {
  if (!checks_) return;
  const int row = model_->rowCount() - 1;
  const bool none = shownChecks_.heading.empty();
  int height = 0;
  if (!none) {
    int width = 0;
    for (std::size_t c = 0; c < kTimeColumn; ++c) width += shown_[c];
    // The cell keeps a pixel of the row and of the column for the grid line.
    const int grid = table_->showGrid() ? 1 : 0;
    QLayout* l = checks_->layout();
    l->activate();
    height =
        (l->hasHeightForWidth() ? l->totalHeightForWidth(width - grid) : l->totalSizeHint().height()) + grid;
  }
  // Both views keep the same rows, so they scroll together.
  for (QTableView* view : {static_cast<QTableView*>(table_), frozen_}) {
    view->setRowHidden(row, none);
    if (!none && view->rowHeight(row) != height) view->setRowHeight(row, height);
  }
}

void OperationsTable::applyWidths() {
  // The room for the columns: the panel less the Time column's rule and the
  // scroll bar beside it.
  const int room = width() - 1 - frozen_->verticalScrollBar()->sizeHint().width();
  std::array<int, kOpsColumnCount> zoomed = zoomedWidths(widths_, scale_.factor());
  // A column the user has not sized is never narrower than its heading
  // (a feed in mm/min takes more room than the default gives in some fonts);
  // a header clips rather than cuts with "…".
  for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
    if (!sized(c)) zoomed[c] = std::max(zoomed[c], headingWidth(c));
  }
  shown_ = fittedWidths(zoomed, room);
  for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
    if (c == kTimeColumn) {
      if (frozen_->columnWidth(static_cast<int>(c)) != shown_[c])
        frozen_->setColumnWidth(static_cast<int>(c), shown_[c]);
    } else if (table_->columnWidth(static_cast<int>(c)) != shown_[c]) {
      table_->setColumnWidth(static_cast<int>(c), shown_[c]);
    }
  }
  placeFrozen();
  placeGrips();
  placeChecks();
}

int OperationsTable::headingWidth(std::size_t column) const {
  QHeaderView* header = column == kTimeColumn ? frozen_->horizontalHeader() : table_->horizontalHeader();
  const QString text =
      model_->headerData(static_cast<int>(column), Qt::Horizontal, Qt::DisplayRole).toString();
  // The section's padding and rule, as the header's style draws them.
  QStyleOptionHeader opt;
  opt.initFrom(header);
  opt.rect = QRect(0, 0, 1000, header->height());
  const int padding = 1000 - header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
  return header->fontMetrics().horizontalAdvance(text) + padding;
}

void OperationsTable::placeFrozen() {
  frozen_->setFixedWidth(shown_[kTimeColumn] + 1 + frozen_->verticalScrollBar()->sizeHint().width());
  frozen_->horizontalHeader()->setFixedHeight(table_->horizontalHeader()->height());
  // Keep the rows level with the table's when its sideways bar shows.
  // Its viewport must keep the table's height, or the two scroll to
  // different rows at the end; the frame's contents margins do not shrink a
  // scroll area's viewport, so the room is left under the view.
  const int room = table_->horizontalScrollBar()->isVisible() ? table_->horizontalScrollBar()->height() : 0;
  if (timeBox_->contentsMargins().bottom() != room) timeBox_->setContentsMargins(0, 0, 0, room);
  // The room under it asks for no more height than the table asks for.
  const int least = room > 0 ? std::max(1, table_->minimumSizeHint().height() - room) : 0;
  if (frozen_->minimumHeight() != least) frozen_->setMinimumHeight(least);
}

void OperationsTable::placeGrips() {
  QHeaderView* main = table_->horizontalHeader();
  for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
    ui::SplitterHandle* g = grips_[c];
    if (c == kTimeColumn) {
      g->setGeometry(0, 0, kGripWidth, frozen_->horizontalHeader()->height());
    } else {
      const int right =
          main->sectionViewportPosition(static_cast<int>(c)) + main->sectionSize(static_cast<int>(c));
      g->setGeometry(right - kGripWidth, 0, kGripWidth, main->height());
      g->setVisible(right > 0 && right - kGripWidth < main->width());
    }
    g->raise();
  }
}

bool OperationsTable::sized(std::size_t column) const {
  return dragged_ == column || stored_.contains(operationsTableColumns[column].key);
}

int OperationsTable::dragStart(std::size_t column) const {
  if (sized(column)) return widths_[column];
  // The edge starts where it is drawn: at the heading's width when that is
  // wider than the column's default.
  const double heading = std::ceil(headingWidth(column) / scale_.factor());
  return std::max(widths_[column], static_cast<int>(heading));
}

void OperationsTable::dragTo(std::size_t column, int width) {
  if (widths_[column] == width && dragged_ == column) return;
  widths_[column] = width;
  dragged_ = column;
  applyWidths();
}

void OperationsTable::dragEnded() {
  if (!dragged_) return;
  // Only the column dragged is the user's: the others keep following their
  // headings.
  stored_ = storeWidth(stored_, *dragged_, widths_[*dragged_]);
  dragged_.reset();
  // A failed write only means the widths last for this run.
  if (model::SettingsStore* settings = hub_.store().env().settings)
    model::saveOpsColumnWidths(*settings, stored_);
}

void OperationsTable::resetColumn(std::size_t column) {
  stored_ = resetWidth(stored_, column);
  widths_[column] = operationsTableColumns[column].width;
  if (model::SettingsStore* settings = hub_.store().env().settings)
    model::saveOpsColumnWidths(*settings, stored_);
  applyWidths();
}

void OperationsTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidths();
  placeRowWidgets();
}

OperationsTable::FocusPlace OperationsTable::focusPlace() const {
  QWidget* w = QApplication::focusWidget();
  if (!w || !table_->viewport()->isAncestorOf(w)) return {};
  using Kind = FocusPlace::Kind;
  if (const QString layer = w->property("layerId").toString(); !layer.isEmpty())
    return {Kind::Description, us(layer), -1};
  if (checkLines_ && checkLines_->isAncestorOf(w)) {
    for (int i = 0; i < static_cast<int>(checkLines_->lines().size()); ++i) {
      if (checkLines_->lineWidget(i) == w) return {Kind::Link, {}, i};
    }
  }
  const int row = rowOf(w);
  const std::vector<OpsRow>& rows = model_->rows();
  if (row >= 0 && row < static_cast<int>(rows.size()) &&
      rows[static_cast<std::size_t>(row)].kind == OpsRowKind::Adjust)
    return {Kind::Adjust, rows[static_cast<std::size_t>(row)].setupId, -1};
  return {Kind::Other, {}, -1};
}

void OperationsTable::placeFocus(const FocusPlace& held) {
  using Kind = FocusPlace::Kind;
  if (held.kind == Kind::None) return;
  if (QWidget* now = QApplication::focusWidget(); now && now->isVisible() && focusPlace() == held) return;
  const std::vector<OpsRow>& rows = model_->rows();
  auto rowWhere = [&rows](auto&& test) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (test(rows[i])) return static_cast<int>(i);
    }
    return -1;
  };
  QWidget* target = nullptr;
  switch (held.kind) {
    case Kind::Description:
      target = controlOf(
          rowWhere([&](const OpsRow& r) { return r.kind == OpsRowKind::Layer && r.layerId == held.id; }),
          true);
      break;
    case Kind::Adjust:
      target = controlOf(
          rowWhere([&](const OpsRow& r) { return r.kind == OpsRowKind::Adjust && r.setupId == held.id; }),
          true);
      break;
    case Kind::Link:
      // The link now on that line: the one that followed the link gone.
      if (checkLines_ && held.line < static_cast<int>(checkLines_->lines().size()))
        target = checkLines_->lineWidget(held.line);
      if (target && !(target->focusPolicy() & Qt::TabFocus)) target = nullptr;
      break;
    case Kind::None:
    case Kind::Other:
      break;
  }
  // Else the description of the layer being worked on: focusing another
  // layer's box would have the next keys rename that layer.
  if (!target) target = controlOf(rowWhere([](const OpsRow& r) { return r.active; }), true);
  // Else the print: the table itself takes no keys. The box the keys were
  // in, made anew, takes them whatever its focus would choose: they were
  // there already.
  if (target) {
    target->setFocus(Qt::OtherFocusReason);
  } else {
    ui::sendKeysToPrint(this);
  }
}

int OperationsTable::rowOf(const QWidget* w) const {
  const QWidget* viewport = table_->viewport();
  for (const QWidget* at = w; at && at != viewport; at = at->parentWidget()) {
    if (at->parentWidget() == viewport) {
      const QVariant row = at->property(kRowProperty);
      return row.isValid() ? row.toInt() : -1;
    }
  }
  return -1;
}

QWidget* OperationsTable::controlOf(int row, bool make) {
  const std::vector<OpsRow>& rows = model_->rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  const OpsRow& r = rows[static_cast<std::size_t>(row)];
  if (r.kind != OpsRowKind::Layer && r.kind != OpsRowKind::Adjust) return nullptr;
  if (make && !withWidgets_.count(row)) {
    // Scrolled into view, the row is made with its neighbours.
    table_->scrollTo(model_->index(row, r.kind == OpsRowKind::Layer ? 1 : 0));
    if (!withWidgets_.count(row)) {
      makeRowWidgets(row, r);
      chainTabs();
    }
  }
  if (r.kind == OpsRowKind::Layer) return cellWidget(row, 1);
  auto* cell = dynamic_cast<AdjustCell*>(cellWidget(row, 0));
  return cell ? cell->box() : nullptr;
}

void OperationsTable::chainTabs() {
  unchained_ = false;
  QList<QWidget*> stops;
  for (int i : withWidgets_) {
    if (QWidget* c = controlOf(i, false)) stops << c;
  }
  if (checkLines_) {
    for (int i = 0; i < static_cast<int>(checkLines_->lines().size()); ++i) {
      QWidget* w = checkLines_->lineWidget(i);
      if (w && (w->focusPolicy() & Qt::TabFocus)) stops << w;
    }
  }
  if (stops.isEmpty()) return;
  // The stop drawn just before the table; Tab leaves the last control to
  // the one that came after it.
  QWidget* before = nullptr;
  for (QWidget* w : ui::tabStops(window())) {
    if (w == this || isAncestorOf(w)) break;
    before = w;
  }
  ui::chainAfter(before, stops);
}

void OperationsTable::showFocused(QWidget* w) {
  QWidget* viewport = table_->viewport();
  const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
  auto bring = [](QScrollBar* bar, int low, int high, int room) {
    if (low < 0) {
      bar->setValue(bar->value() + low);
    } else if (high > room) {
      bar->setValue(bar->value() + std::min(low, high - room));
    }
  };
  bring(table_->verticalScrollBar(), r.top(), r.bottom() + 1, viewport->height());
  bring(table_->horizontalScrollBar(), r.left(), r.right() + 1, viewport->width());
}

bool OperationsTable::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == table_->viewport() || watched == frozen_->viewport()) &&
      event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
    return true;
  }
  if (watched == table_->horizontalScrollBar() &&
      (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    placeFrozen();
  }
  if (watched == checks_) {
    switch (event->type()) {
      case QEvent::LayoutRequest:
        placeChecks();
        break;
      // A click on the check list selects no row.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        event->accept();
        return true;
      default:
        break;
    }
  }
  // A link made as the check list scrolls into view takes its Tab place
  // once it is whole.
  if (watched == checkLines_ && event->type() == QEvent::ChildAdded && !unchained_) {
    unchained_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (unchained_) chainTabs();
        },
        Qt::QueuedConnection);
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    for (ui::SplitterHandle* g : grips_) {
      if (watched == g) dragEnded();
    }
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  const QString layerId = edit ? edit->property("layerId").toString() : QString();
  if (layerId.isEmpty()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // Only the user's own way into a description chooses its layer: a
    // click (also into the box that has the focus), Tab or a shortcut.
    // Focus given back (the window active again, a popup closed) or placed
    // while the rows are made chooses nothing.
    case QEvent::MouseButtonPress:
      if (!remaking_) chooseClicked(us(layerId));
      break;
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool chosen = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::ShortcutFocusReason;
      if (chosen && !remaking_) hub_.store().selectLayer(us(layerId));
      break;
    }
    // Alt+Up and Alt+Down run the row's layer earlier or later, as its
    // arrows do; the keys are the row's, before any shortcut. Up and Down
    // alone stay in the one-line box, as on a page: the table under it
    // would move its own row, and the keys with it.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) break;
      if (mods != Qt::AltModifier) {
        if (event->type() == QEvent::ShortcutOverride) break;
        event->accept();
        return true;
      }
      event->accept();
      if (event->type() == QEvent::KeyPress)
        hub_.store().moveLayer(us(layerId), key->key() == Qt::Key_Up ? -1 : +1);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel::panels::setup
