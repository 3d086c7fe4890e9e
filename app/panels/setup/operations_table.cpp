#include "app/panels/setup/operations_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/model/settings.h"
#include "app/panels/setup/panel_support.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/readouts.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/theme.h"
#include "app/ui/ui_scale.h"

namespace quorrel::setuppanel {

namespace {
constexpr int kRowHeight = 28;
constexpr int kGripWidth = 7;

// What decides the table's rows and their widgets; the texts are filled in
// without rebuilding while this stays the same.
std::vector<std::pair<OpsRowKind, std::string>> shapeOf(const std::vector<OpsRow>& rows) {
  std::vector<std::pair<OpsRowKind, std::string>> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.emplace_back(r.kind, r.kind == OpsRowKind::Layer ? r.layerId : r.setupId);
  return out;
}

QTableWidgetItem* itemAt(QTableWidget* t, int row, int col) {
  QTableWidgetItem* item = t->item(row, col);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    t->setItem(row, col, item);
  }
  return item;
}

void setCell(QTableWidget* t, int row, int col, const std::string& text, bool right) {
  QTableWidgetItem* item = itemAt(t, row, col);
  const QString q = qs(text);
  if (item->text() != q) item->setText(q);
  item->setTextAlignment(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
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
  NumberCell(model::StoreHub& hub, std::string id, const ui::UiScale& scale)
      : hub_(hub), id_(std::move(id)), scale_(scale) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(2);
    up_ = new ui::PlainButton("▲");
    down_ = new ui::PlainButton("▼");
    up_->setToolTip("Run earlier");
    down_->setToolTip("Run later");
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
  model::StoreHub& hub_;
  std::string id_;
  ui::UiScale scale_;
  QPushButton* up_;
  QPushButton* down_;
  QLabel* badge_;
};

// The adjustment cell: the sentence around the percent box.
class AdjustCell : public QWidget {
 public:
  AdjustCell(model::StoreHub& hub, std::string setupId) : hub_(hub), id_(std::move(setupId)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(6, 0, 6, 0);
    l->setSpacing(4);
    before_ = ui::makeLabel({});
    // A box that shows the stored percent again only when the focus leaves,
    // so clearing it does not snap back to 100 under the cursor.
    box_ = new ui::LooseNumberEdit(true, std::nullopt, 56);  // at the zoom of the table it is in
    // As tall as the row at any zoom: a box keeps 14 px for its text however
    // small the zoomed text is.
    box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    box_->setToolTip(
        "Your own call on the timed cycle. 100 uses it as timed, 120 quotes 20% longer, 90 quotes 10% "
        "shorter.");
    after_ = ui::makeLabel({});
    l->addWidget(before_);
    l->addWidget(box_);
    l->addWidget(after_);
    l->addStretch(1);
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
      model::SetupQuotePatch patch;
      patch.cycleAdjustPct = cycleAdjustFromText(us(text));
      hub_.store().patchSetupQuote(id_, patch);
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
  model::StoreHub& hub_;
  std::string id_;
  QLabel* before_;
  ui::LooseNumberEdit* box_;
  QLabel* after_;
};
}  // namespace

OperationsTable::OperationsTable(model::StoreHub& hub, QWidget* parent) : QWidget(parent), hub_(hub) {
  setAccessibleName("Operations table");
  if (const model::SettingsStore* settings = hub_.store().env().settings)
    stored_ = model::loadOpsColumnWidths(*settings);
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
  table_ = new QTableWidget(0, static_cast<int>(kOpsColumnCount), this);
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
  table_->setWordWrap(false);
  table_->setColumnHidden(static_cast<int>(kTimeColumn), true);
  tables->addWidget(table_, 1);

  // The Time column stays at the right edge while the table scrolls
  // sideways: a second view of the same model, showing that column alone.
  frozen_ = new QTableView(this);
  frozen_->setObjectName("timeColumn");
  frozen_->setModel(table_->model());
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
  for (std::size_t c = 0; c < kTimeColumn; ++c) frozen_->setColumnHidden(static_cast<int>(c), true);
  tables->addWidget(frozen_);
  outer->addLayout(tables, 1);

  connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, table_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
          &QScrollBar::setValue);
  // A new interface zoom changes the header's height: the Time column's
  // header follows, so its rows stay level with the table's.
  connect(table_->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] {
    placeFrozen();
    placeGrips();
  });
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeGrips(); });
  connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeGrips(); });
  connect(table_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeFrozen(); });
  connect(table_, &QTableWidget::cellPressed, this, [this](int row, int) { selectRowOf(row); });
  connect(frozen_, &QTableView::pressed, this,
          [this](const QModelIndex& index) { selectRowOf(index.row()); });

  for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
    QHeaderView* header = c == kTimeColumn ? frozen_->horizontalHeader() : table_->horizontalHeader();
    auto* grip = new ui::SplitterHandle(
        Qt::Horizontal, QString(), [this, c] { return widths_[c]; }, header);
    grip->setFixedWidth(kGripWidth);
    grip->setToolTip("Drag to size this column. Double-click to put it back.");
    connect(grip, &ui::SplitterHandle::sizeDragged, this,
            [this, c](int start, int delta) { dragTo(c, draggedWidth(c, start, delta, scale_.factor())); });
    connect(grip, &ui::SplitterHandle::resetRequested, this, [this, c] { resetColumn(c); });
    grip->installEventFilter(this);
    grips_.push_back(grip);
  }

  applyWidths();
  connect(&hub_, &model::StoreHub::changed, this, [this] { refresh(); });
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
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const OpsRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.kind == OpsRowKind::Layer) hub_.store().selectLayer(r.layerId);
}

void OperationsTable::refresh() {
  const model::State& s = hub_.state();
  const model::Ref<model::SetupTimings> timings = hub_.setupTimings();
  std::vector<OpsRow> rows = buildOpsRows(s, timings ? *timings : model::SetupTimings{});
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
  if (s.units != units_ || table_->horizontalHeaderItem(0) == nullptr) {
    units_ = s.units;
    QStringList headings;
    for (std::size_t c = 0; c < kOpsColumnCount; ++c) headings << qs(columnHeading(c, units_));
    table_->setHorizontalHeaderLabels(headings);
    for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
      QTableWidgetItem* heading = table_->horizontalHeaderItem(static_cast<int>(c));
      heading->setTextAlignment(Qt::AlignVCenter |
                                (operationsTableColumns[c].right ? Qt::AlignRight : Qt::AlignLeft));
      // A column narrowed below its heading cuts it short; the whole on hover.
      heading->setToolTip(headings[static_cast<int>(c)]);
      grips_[c]->setAccessibleName(QString("%1 column width").arg(operationsTableColumns[c].heading));
    }
  }
  if (!checks_ || shapeOf(rows) != shapeOf(rows_)) rebuild(rows);
  if (rows != rows_) fill(rows);
  rows_ = std::move(rows);
  refreshChecks();
}

void OperationsTable::rebuild(const std::vector<OpsRow>& rows) {
  table_->clearSpans();
  table_->setRowCount(0);
  table_->setRowCount(static_cast<int>(rows.size()) + 1);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const OpsRow& r = rows[static_cast<std::size_t>(i)];
    switch (r.kind) {
      case OpsRowKind::Heading: {
        table_->setSpan(i, 0, 1, static_cast<int>(kTimeColumn));
        auto* line = new ui::RichLine;
        line->setContentsMargins(6, 0, 6, 0);
        table_->setCellWidget(i, 0, line);
        break;
      }
      case OpsRowKind::Layer: {
        table_->setCellWidget(i, 0, new NumberCell(hub_, r.layerId, scale_));
        auto* edit = new QLineEdit;
        edit->setAccessibleName("Description");
        edit->setFrame(false);
        edit->setProperty("layerId", qs(r.layerId));
        edit->installEventFilter(this);
        const std::string id = r.layerId;
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& t) {
          hub_.store().patchLayer(id, [name = us(t)](model::Layer& l) { l.name = name; });
        });
        table_->setCellWidget(i, 1, edit);
        break;
      }
      case OpsRowKind::Total:
        table_->setSpan(i, 0, 1, 8);
        break;
      case OpsRowKind::Adjust:
        table_->setSpan(i, 0, 1, static_cast<int>(kTimeColumn));
        table_->setCellWidget(i, 0, new AdjustCell(hub_, r.setupId));
        break;
      case OpsRowKind::Part:
        table_->setSpan(i, 0, 1, static_cast<int>(kTimeColumn));
        break;
    }
  }
  // The part's check list is the last row, across the table, so it scrolls
  // under the headings after the rows rather than taking their room.
  const int last = static_cast<int>(rows.size());
  table_->setSpan(last, 0, 1, static_cast<int>(kTimeColumn));
  checks_ = new QWidget;
  checks_->setAccessibleName("Check list");
  checks_->setAttribute(Qt::WA_NoMousePropagation);  // a click on it selects no row
  auto* cl = new QVBoxLayout(checks_);
  cl->setContentsMargins(8, 6, 8, 6);
  cl->setSpacing(2);
  checkHeading_ = ui::makeLabel({});
  checkHeading_->setStyleSheet(QString("color: %1; font-weight: 600;").arg(ui::hex(ui::Token::Warn)));
  cl->addWidget(checkHeading_);
  checkLines_ = new QVBoxLayout;
  checkLines_->setSpacing(1);
  cl->addLayout(checkLines_);
  table_->setCellWidget(last, 0, checks_);
  checks_->installEventFilter(this);  // its row follows its height
  itemAt(table_, last, static_cast<int>(kTimeColumn))->setFlags(Qt::ItemIsEnabled);
  shownChecks_ = {};
  rows_.clear();
}

void OperationsTable::fill(const std::vector<OpsRow>& rows) {
  const QColor wash = ui::color(ui::Token::LayoutWash);
  int activeRow = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const OpsRow& r = rows[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(i) < rows_.size() && rows_[static_cast<std::size_t>(i)] == r) {
      if (r.active) activeRow = i;
      continue;
    }
    QFont bold = table_->font();
    bold.setBold(true);
    switch (r.kind) {
      case OpsRowKind::Heading:
        if (auto* line = qobject_cast<ui::RichLine*>(table_->cellWidget(i, 0))) {
          line->setSpans({{r.setupName, true, ""}, {" on " + r.machineName, false, "ink-soft"}});
        }
        setCell(table_, i, static_cast<int>(kTimeColumn), "", true);
        break;
      case OpsRowKind::Layer: {
        if (auto* cell = dynamic_cast<NumberCell*>(table_->cellWidget(i, 0))) cell->showView(r);
        if (auto* edit = qobject_cast<QLineEdit*>(table_->cellWidget(i, 1))) {
          if (edit->text() != qs(r.name)) edit->setText(qs(r.name));
        }
        for (std::size_t c = 2; c < kOpsColumnCount; ++c) {
          setCell(table_, i, static_cast<int>(c), r.cells[c], operationsTableColumns[c].right);
        }
        itemAt(table_, i, 2)->setToolTip(plainTip(qs(r.cells[2])));
        itemAt(table_, i, static_cast<int>(kTimeColumn))->setFont(bold);
        for (std::size_t c = 0; c < kOpsColumnCount; ++c) {
          itemAt(table_, i, static_cast<int>(c))->setBackground(r.active ? QBrush(wash) : QBrush());
        }
        if (r.active) activeRow = i;
        break;
      }
      case OpsRowKind::Total:
        setCell(table_, i, 0, r.text, false);
        for (std::size_t c = 8; c < kOpsColumnCount; ++c)
          setCell(table_, i, static_cast<int>(c), r.cells[c], true);
        itemAt(table_, i, static_cast<int>(kTimeColumn))->setFont(bold);
        break;
      case OpsRowKind::Adjust: {
        if (auto* cell = dynamic_cast<AdjustCell*>(table_->cellWidget(i, 0))) cell->showView(r);
        QTableWidgetItem* t = itemAt(table_, i, static_cast<int>(kTimeColumn));
        setCell(table_, i, static_cast<int>(kTimeColumn), r.cells[kTimeColumn], true);
        t->setFont(bold);
        t->setForeground(ui::color(r.percent == 100 ? ui::Token::InkSoft : ui::Token::Path));
        break;
      }
      case OpsRowKind::Part: {
        setCell(table_, i, 0, r.text, false);
        itemAt(table_, i, 0)->setFont(bold);
        setCell(table_, i, static_cast<int>(kTimeColumn), r.cells[kTimeColumn], true);
        QTableWidgetItem* t = itemAt(table_, i, static_cast<int>(kTimeColumn));
        QFont big = bold;
        big.setPixelSize(scale_.px(14));
        t->setFont(big);
        t->setForeground(ui::color(ui::Token::LayoutDeep));
        break;
      }
    }
  }
  if (activeRow >= 0) {
    if (table_->currentRow() != activeRow || !table_->selectionModel()->isRowSelected(activeRow, {})) {
      table_->selectRow(activeRow);
    }
  } else {
    table_->clearSelection();
  }
}

void OperationsTable::refreshChecks() {
  const model::State& s = hub_.state();
  const model::Rates rates =
      hub_.store().env().settings ? model::loadShopRates(*hub_.store().env().settings) : model::Rates{};
  CheckListView v = partCheckList(s, hub_.store().toProject(), materialsOf(hub_), rates);
  if (v == shownChecks_ && checkLines_->count() == static_cast<int>(v.items.size())) return;
  shownChecks_ = v;
  while (QLayoutItem* item = checkLines_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  checkHeading_->setText(qs(v.heading));
  for (const auto& item : v.items) {
    if (item.layerId) {
      auto* link = new ui::PlainButton(qs(item.text));
      link->setProperty("look", "link");
      link->setToolTip(qs(quote::goToOperationText));
      link->setCursor(Qt::PointingHandCursor);
      const std::string id = *item.layerId;
      connect(link, &QPushButton::clicked, this, [this, id] {
        hub_.store().batch([&] {
          hub_.store().selectLayer(id);
          hub_.store().setBottomTab(model::BottomTab::Ops);
        });
      });
      checkLines_->addWidget(link, 0, Qt::AlignLeft);
      link->show();  // counted in the row's height at once
    } else {
      auto* text = ui::makeLabel(qs(item.text));
      text->setWordWrap(true);
      checkLines_->addWidget(text);
      text->show();
    }
  }
  placeChecks();
}

void OperationsTable::placeChecks() {
  if (!checks_) return;
  const int row = table_->rowCount() - 1;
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
  shown_ = fittedWidths(zoomedWidths(widths_, scale_.factor()), room);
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

void OperationsTable::placeFrozen() {
  frozen_->setFixedWidth(shown_[kTimeColumn] + 1 + frozen_->verticalScrollBar()->sizeHint().width());
  frozen_->horizontalHeader()->setFixedHeight(table_->horizontalHeader()->height());
  // Keep the rows level with the table's when its sideways bar shows.
  frozen_->setContentsMargins(
      0, 0, 0, table_->horizontalScrollBar()->isVisible() ? table_->horizontalScrollBar()->height() : 0);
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

void OperationsTable::dragTo(std::size_t column, int width) {
  if (widths_[column] == width) return;
  widths_[column] = width;
  dragMoved_ = true;
  applyWidths();
}

void OperationsTable::dragEnded() {
  if (!dragMoved_) return;
  dragMoved_ = false;
  stored_ = storeWidths(stored_, widths_);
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
}

bool OperationsTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == checks_ && event->type() == QEvent::LayoutRequest) placeChecks();
  if (event->type() == QEvent::MouseButtonRelease) {
    for (ui::SplitterHandle* g : grips_) {
      if (watched == g) dragEnded();
    }
  }
  if (event->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      const QString id = edit->property("layerId").toString();
      if (!id.isEmpty()) hub_.store().selectLayer(us(id));
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel::setuppanel
