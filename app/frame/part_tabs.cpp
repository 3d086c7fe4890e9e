/*
 * Keeps a row of part tabs in step with the store and the print session. Store changes, session
 * notifications and font changes lead to refresh(), which returns early while its key is
 * unchanged. Otherwise it has partTabModels() work out titles and readiness, reuses the tabs by
 * part id, puts them in order and hands each its model through present(). Clicks only call the
 * session; what they change comes back through the same refresh.
 */
#include "app/frame/part_tabs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

#include "app/quote/checks.h"
#include "app/quote/quote_queries.h"
#include "app/ui/elided_label.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"

namespace quorrel::frame {

using ui::Token;

namespace {
// A colour at the 40 % that disabled controls are drawn at.
QString faded(Token token) {
  const QColor c = ui::color(token);
  // 102 is 40 % of the full alpha of 255.
  return QStringLiteral("rgba(%1, %2, %3, 102)").arg(c.red()).arg(c.green()).arg(c.blue());
}
}  // namespace

QString partTabsStyle(const ui::UiScale& scale) {
  const QString rule = ui::hex(Token::Rule);
  // Each arg() call fills the lowest numbered markers still left, so the order of the calls is the
  // numbering: six colours for %1 to %6, three sizes for %7 to %9, then the faded colours for %10
  // and %11. A new marker in the middle shifts every later one.
  return QStringLiteral(
             "#partTabs, #partStrip { background: %1; border-bottom: 1px solid %2; }"
             "QFrame#partTab { border: 1px solid transparent; border-bottom: none;"
             " border-top-left-radius: %7px; border-top-right-radius: %7px; }"
             "QFrame#partTab[tabLook=\"active\"] { background: #ffffff; border-color: %2; }"
             "QFrame#partTab[tabLook=\"activeReady\"] { background: #e3f2ec; border-color: %2; }"
             "QFrame#partTab[tabLook=\"ready\"] { background: #f1f8f5; }"
             "QFrame#partTab QPushButton { border: none; background: transparent; padding: 0px; }"
             "QFrame#partTab QPushButton:hover { background: rgba(27, 32, 38, 0.1); }"
             "#tabTitle { color: %3; }"
             "#tabTitle[tabLook=\"active\"] { color: %4; font-weight: 700; }"
             "#tabTitle[tabLook=\"ready\"] { color: %5; }"
             "#tabTitle[tabLook=\"activeReady\"] { color: %5; font-weight: 700; }"
             "QPushButton#addPart { border: none; background: transparent; color: %6;"
             " padding: %8px %9px; }"
             "QPushButton#addPart:hover { text-decoration: underline; }"
             // Disabled while a print opens: faded, as every disabled control is.
             "QPushButton#addPart:disabled { color: %10; text-decoration: none; }"
             "QFrame#partTab QPushButton:disabled { color: %11; }"
             "#tabTitle:disabled, #tabTitle[tabLook=\"active\"]:disabled,"
             " #tabTitle[tabLook=\"ready\"]:disabled, #tabTitle[tabLook=\"activeReady\"]:disabled"
             " { color: %11; }")
      .arg(ui::hex(Token::PlateDeep), rule, ui::hex(Token::InkSoft), ui::hex(Token::Ink),
           ui::hex(Token::Stock), ui::hex(Token::Layout))
      .arg(scale.px(4))
      .arg(scale.px(2))
      .arg(scale.px(8))
      .arg(faded(Token::Layout), faded(Token::InkSoft));
}

std::vector<PartTabModel> partTabModels(const store::ProjectStore& store,
                                        const tooling::MaterialTable& materials, const model::Rates& rates,
                                        store::TimingQueries* timings, StoredReadiness* memo) {
  const store::State& s = store.state();
  // The active part is judged on this live project because its stored record is only brought up to
  // date when the part is stashed.
  const records::Project live = store.toProject();
  // Readiness of a part that is not active: its stored project is combined with the live quote's
  // shared fields first, so a change to those can change the answer for every stored part.
  const auto storedReady = [&](const records::Part& part) {
    const records::Project quoted = quote::quotedPartProject(part, live);
    return timings ? quote::isPartReady(quoted, *timings->storedPartTimingsQuery(s, part), materials, rates)
                   : quote::isPartReady(quoted, materials, rates);
  };
  std::vector<PartTabModel> out;
  for (std::size_t i = 0; i < s.parts->size(); ++i) {
    const records::Part& part = (*s.parts)[i];
    PartTabModel m;
    m.id = part.id;
    m.active = part.id == s.activePartId;
    if (m.active) {
      m.title = model::partTitle(live, static_cast<int>(i));
      m.ready = timings ? quote::isPartReady(live, *timings->setupTimingsQuery(s), materials, rates)
                        : quote::isPartReady(live, materials, rates);
    } else if (memo) {
      // Worked out outside the memo because it takes the index, which changes when parts are moved
      // or removed.
      m.title = model::partTitle(*part.project, static_cast<int>(i));
      const StoredReadiness::Entry key{part.project,         s.quote, rates, s.libraryRev,
                                       materials.revision(), false};
      // A part seen for the first time gets an empty entry here. Its null project differs from the
      // key's, so the readiness is worked out below.
      StoredReadiness::Entry& e = memo->byPart[part.id];
      if (e.project != key.project || e.liveQuote != key.liveQuote || e.rates != key.rates ||
          e.libraryRev != key.libraryRev || e.tableRevision != key.tableRevision) {
        // The key carries ready as false, so it is copied first and the answer set after it.
        e = key;
        e.ready = storedReady(part);
      }
      m.ready = e.ready;
    } else {
      m.title = model::partTitle(*part.project, static_cast<int>(i));
      m.ready = storedReady(part);
    }
    out.push_back(std::move(m));
  }
  // Entries hold on to project records, so those of parts no longer in the quote are dropped. The
  // active part's entry is kept and can serve again once another part is active, if its inputs are
  // still the same.
  if (memo) {
    std::erase_if(memo->byPart, [&](const auto& entry) {
      return std::none_of(out.begin(), out.end(), [&](const PartTabModel& m) { return m.id == entry.first; });
    });
  }
  return out;
}

// One tab: "◀", the title button, "▶" and "×" as the quote's size allows.
class PartTab : public QFrame {
 public:
  // The id stays the same for the life of the tab. Title, position and state come later through
  // present(), which must run before the tab shows anything useful.
  PartTab(QWidget* parent, PrintSession& session, std::string id)
      : QFrame(parent), session_(session), id_(id) {
    setObjectName("partTab");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    left_ = small(QString::fromUtf8("\u25C0"),
                  "Move this part left. The order of the tabs is the order of the parts on the quote.");
    title_ = new QPushButton(this);
    title_->setFlat(true);
    title_->setCursor(Qt::PointingHandCursor);
    title_->setFocusPolicy(Qt::TabFocus);
    label_ = new ui::ElidedLabel({}, title_);
    label_->setObjectName("tabTitle");
    // The label lies over the title button, so it lets the mouse through to the button beneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inner = new QHBoxLayout(title_);
    inner->setContentsMargins(6, 0, 6, 0);
    inner->addWidget(label_);
    right_ = small(QString::fromUtf8("\u25B6"),
                   "Move this part right. The order of the tabs is the order of the parts on the quote.");
    remove_ = small(QString::fromUtf8("\u00D7"), "Remove this part from the quote");
    row->addWidget(left_);
    row->addWidget(title_);
    row->addWidget(right_);
    row->addWidget(remove_);
    connect(left_, &QPushButton::clicked, this, [this] { session_.movePart(id_, -1); });
    connect(right_, &QPushButton::clicked, this, [this] { session_.movePart(id_, 1); });
    connect(remove_, &QPushButton::clicked, this, [this] { session_.removePart(id_); });
    connect(title_, &QPushButton::clicked, this, [this] {
      // Switching to the part already shown would stash it and open its print again. The flag is
      // read at the click, so it follows the last present().
      if (!active_) session_.switchPart(id_);
    });
  }

  // Runs on each full refresh, for reused tabs too, so whatever depends on the model is set again.
  // The font is the strip's own, taken by value because it is made bold here for measuring.
  void present(const PartTabModel& m, std::size_t index, std::size_t count, bool busy, QFont font) {
    active_ = m.active;
    const QString title = QString::fromStdString(m.title);
    const bool several = count > 1;
    left_->setVisible(several && m.active);
    right_->setVisible(several && m.active);
    remove_->setVisible(several);
    // The index counts from 0. With three parts, the active tab at 0 shows both arrows but only
    // the right one works, and at 2 only the left one. While busy none of the buttons can be
    // pressed.
    left_->setEnabled(!busy && index > 0);
    right_->setEnabled(!busy && index + 1 < count);
    remove_->setEnabled(!busy);
    left_->setAccessibleName("Move " + title + " left");
    right_->setAccessibleName("Move " + title + " right");
    remove_->setAccessibleName("Remove " + title + " from the quote");
    title_->setEnabled(!busy);
    const QString shown = m.ready ? QString::fromUtf8("\u2713 ") + title : title;
    label_->setText(shown);
    // The strip's font: after a zoom the labels may not be polished yet.
    font.setBold(m.active);
    const ui::UiScale scale = ui::scaleOf(this);
    // Measured with the tick and in bold where they apply, as both widen the text. If the scale
    // leaves sizes unchanged, a text of 100 px gives a button of 116 and a label of 104. One of
    // 300 px is capped at 192, and its label of 180 shortens it.
    const int w = std::min(scale.px(PartTabs::kMaxTitleWidth),
                           QFontMetrics(font).horizontalAdvance(shown) + scale.px(12) + 4);
    title_->layout()->setContentsMargins(scale.px(6), 0, scale.px(6), 0);
    static_cast<QHBoxLayout*>(layout())->setContentsMargins(scale.px(4), 0, scale.px(4), 0);
    for (QPushButton* b : {left_, right_, remove_}) b->setFixedWidth(scale.px(20));
    label_->setFixedWidth(w - scale.px(12));
    title_->setFixedWidth(w);
    title_->setMinimumHeight(QFontMetrics(font).height() + scale.px(8));
    title_->setAccessibleName(m.ready ? "Ready " + title : title);
    QString tip = m.active ? title : "Go to " + title;
    if (m.ready) tip += ". Ready: timed, and nothing left on its check list.";
    title_->setToolTip(plainTip(tip));
    // Active: bold on white; ready: stock green; the others soft ink (the
    // rules are on the strip, so a refresh only flips a property).
    const char* look = m.active ? (m.ready ? "activeReady" : "active") : (m.ready ? "ready" : "plain");
    // Both the frame and the label need the property, since the rules in partTabsStyle() select on
    // each of them. The names must match those rules; "plain" has none and keeps the base look.
    ui::setStyleProperty(this, "tabLook", look);
    ui::setStyleProperty(label_, "tabLook", look);
  }

  QPushButton* titleButton() const { return title_; }

 private:
  QPushButton* small(const QString& glyph, const QString& tip) {
    auto* b = new QPushButton(glyph, this);
    b->setFlat(true);
    b->setToolTip(tip);
    // A starting width only; present() sets the one for the current zoom.
    b->setFixedWidth(20);
    b->setFocusPolicy(Qt::TabFocus);
    b->setStyleSheet(
        "QPushButton { border: none; background: transparent; padding: 0px; }"
        "QPushButton:hover { background: rgba(27, 32, 38, 0.1); }");
    return b;
  }

  PrintSession& session_;
  std::string id_;
  bool active_ = false;
  QPushButton* left_;
  QPushButton* title_;
  ui::ElidedLabel* label_;
  QPushButton* right_;
  QPushButton* remove_;
};

PartTabs::PartTabs(store::StoreHub& hub, PrintSession& session, const tooling::MaterialTable& materials,
                   const model::SettingsStore* settings, QWidget* parent)
    : ui::Scaled<QScrollArea>(parent),
      hub_(hub),
      session_(session),
      materials_(materials),
      settings_(settings) {
  setObjectName("partTabs");
  setAccessibleName("Parts in this quote");
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // The fixed vertical policy makes sizeHint() decide the height, so the hint has to include the
  // scroll bar.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  strip_ = new QWidget(this);
  strip_->setObjectName("partStrip");
  row_ = new QHBoxLayout(strip_);
  row_->setContentsMargins(8, 4, 8, 0);
  row_->setSpacing(2);
  add_ = new QPushButton("+ Add part", strip_);
  add_->setObjectName("addPart");  // its look is the strip's rules
  add_->setAccessibleName("+ Add part");
  add_->setFlat(true);
  add_->setToolTip(
      "Add another part to this quote. It shares the customer, quote number, lead time and shipping.");
  connect(add_, &QPushButton::clicked, this, [this] { session_.addPart(); });
  row_->addWidget(add_);
  row_->addStretch(1);
  setWidget(strip_);
  connect(&hub_, &store::StoreHub::changed, this, &PartTabs::refresh);
  // The store's signal does not cover the session's busy state, so the strip listens to both. This
  // listener is not a Qt connection and has to be removed by its token.
  sessionToken_ = session_.subscribe([this] { refresh(); });
  // Comes last because it uses the row and the add button. No key is stored yet, so this first run
  // builds the tabs.
  refresh();
}

// Without this the session would go on calling refresh() on a destroyed strip, so the session must
// still exist at this point.
PartTabs::~PartTabs() { session_.unsubscribe(sessionToken_); }

void PartTabs::refresh() {
  // Readiness times every part: worked out again only when what it reads
  // changed.
  const store::State& s = hub_.state();
  // Whatever the tabs show has to be covered here, or a change to it leaves them stale. Busy is
  // included because it enables and disables the buttons.
  const Key key{s.parts,  s.activePartId, s.quote, s.pdfName,    s.setups,       s.calibrations,
                s.sketch, s.materialId,   s.views, s.libraryRev, session_.busy()};
  if (key == key_) return;
  key_ = key;
  // Without a settings store the default rates are used.
  const model::Rates rates = settings_ ? model::loadShopRates(*settings_) : model::Rates{};
  const auto models = partTabModels(hub_.store(), materials_, rates, &hub_.timingQueries(), &readiness_);
  const bool busy = session_.busy();
  // Drop the tabs of removed parts, make the new ones, then order them.
  std::map<std::string, PartTab*> keep;
  for (const auto& m : models) {
    auto it = tabs_.find(m.id);
    PartTab* tab = it != tabs_.end() ? it->second : new PartTab(strip_, session_, m.id);
    // Reused tabs are taken out of the old map, so what is left in it after the loop belongs to
    // removed parts.
    if (it != tabs_.end()) tabs_.erase(it);
    keep[m.id] = tab;
  }
  // Out of the strip at once; deleted on the next turn.
  for (auto& [id, tab] : tabs_) {
    tab->hide();
    // The row must hold no removed tabs before the ordering below, as they would shift the indexes
    // it compares.
    row_->removeWidget(tab);
    tab->deleteLater();
  }
  tabs_ = std::move(keep);
  PartTab* active = nullptr;
  QList<QWidget*> moved;
  for (std::size_t i = 0; i < models.size(); ++i) {
    PartTab* tab = tabs_[models[i].id];
    // Places before i are already right, so a tab is moved only if it is not at i. Going from A,
    // B, C to B, A, C moves just B, after which A and C are found in place. A new tab has index -1
    // and is inserted, and the add button and the stretch stay behind the tabs.
    if (row_->indexOf(tab) != static_cast<int>(i)) {
      row_->removeWidget(tab);
      row_->insertWidget(static_cast<int>(i), tab);
      moved << tab;
    }
    tab->present(models[i], i, models.size(), busy, font());
    tab->setVisible(true);
    if (models[i].active) active = tab;
  }
  // Tab meets the tabs in their order, before "+ Add part".
  if (!moved.isEmpty()) ui::fitTabOrder(this, moved);
  add_->setEnabled(!busy);
  // Scrolls the active tab into view with 8 px to spare at the sides.
  if (active) ensureWidgetVisible(active, 8, 0);
  // The strip's height may have changed with the tabs, so the parent layout is told to ask for the
  // size hint again.
  updateGeometry();
}

QSize PartTabs::sizeHint() const {
  // The bar takes its height from the tabs' area, so it is added while visible to keep the tabs
  // whole.
  const int bar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
  return {QScrollArea::sizeHint().width(), strip_->sizeHint().height() + bar};
}

// The same as the hint, so a crowded layout cannot squeeze the strip below its full height.
QSize PartTabs::minimumSizeHint() const { return sizeHint(); }

void PartTabs::applyScale(const ui::UiScale& scale) {
  // A scale can arrive before the constructor has made the row.
  if (!row_) return;
  row_->setContentsMargins(scale.px(8), scale.px(4), scale.px(8), 0);
  row_->setSpacing(scale.px(2));
}

bool PartTabs::event(QEvent* e) {
  // A new interface zoom changes the titles' widths and the strip's height.
  if ((e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange) &&
      fontInfo().pixelSize() != fontPx_) {
    // Stored before the refresh, so later style events at the same pixel size do not rebuild the
    // tabs.
    fontPx_ = fontInfo().pixelSize();
    // The key knows nothing of the font, so without this reset refresh() would find it unchanged
    // and keep the old widths.
    key_.reset();
    refresh();
  }
  return ui::Scaled<QScrollArea>::event(e);
}

}  // namespace quorrel::frame
