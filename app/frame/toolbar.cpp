/*
 * Builds the bar's buttons once, in the constructor, and from then on only restyles them. A click
 * calls the store or one of the caller's callbacks and does not touch the pressed or enabled look
 * itself. That look comes back through the hub's changed signal, which runs refresh over the
 * current state. Layout and resize events lead to chainPanels, which reads the drawn positions to
 * set the Tab order. The member target_ steers where addButton places the next button, so the
 * order of statements in the constructor is also the order on screen.
 */
#include "app/frame/toolbar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <iterator>

#include "app/frame/frame_rules.h"
#include "app/store/store_selectors.h"
#include "app/ui/buttons.h"
#include "app/ui/flow_layout.h"
#include "app/ui/tab_order.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"

namespace quorrel::frame {

using store::Mode;
using store::PanelName;
using ui::Token;

// Strokes one shared path in 16-unit coordinates, then makes the disabled picture by painting the
// finished one again at lower opacity. Both go into the icon, so Qt picks the right one when a
// button's enabled state changes.
QIcon toolbarIcon(ToolbarIcon icon, const QColor& color, int px) {
  QPixmap pm(px * 2, px * 2);  // drawn at twice the size for sharp edges
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // With px = 13 the pixmap has 26 x 26 real pixels and a ratio of 2, so the painter sees 13
  // units. The factor 13 / 16 = 0.8125 fits the drawing into them and thins the 1.3 pen to about
  // 1.06.
  p.scale(px / 16.0, px / 16.0);
  QPen pen(color, 1.3);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath path;
  // The sheet outline and its folded corner, shared by New and Print. It only adds to path, so
  // Print can put its rectangle on top.
  auto page = [&path] {
    path.moveTo(3.5, 1.5);
    path.lineTo(9.5, 1.5);
    path.lineTo(12.5, 4.5);
    path.lineTo(12.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    path.moveTo(9.5, 1.5);
    path.lineTo(9.5, 4.5);
    path.lineTo(12.5, 4.5);
  };
  switch (icon) {
    case ToolbarIcon::New:
      page();
      break;
    case ToolbarIcon::Open:
      path.moveTo(1.5, 13.5);
      path.lineTo(1.5, 3.5);
      path.lineTo(5.5, 3.5);
      path.lineTo(7, 5);
      path.lineTo(12.5, 5);
      path.lineTo(12.5, 7);
      path.moveTo(1.5, 13.5);
      path.lineTo(4, 7.5);
      path.lineTo(14.5, 7.5);
      path.lineTo(12, 13.5);
      path.closeSubpath();
      break;
    case ToolbarIcon::Save:
      path.moveTo(2.5, 2.5);
      path.lineTo(11.5, 2.5);
      path.lineTo(13.5, 4.5);
      path.lineTo(13.5, 13.5);
      path.lineTo(2.5, 13.5);
      path.closeSubpath();
      path.addRect(5, 2.5, 5, 3.5);
      path.addRect(4.5, 8.5, 7, 5);
      break;
    case ToolbarIcon::Print:
      page();
      path.addRect(5.5, 8, 5, 4);
      break;
    case ToolbarIcon::Measure:
      path.moveTo(1.5, 11);
      path.lineTo(11, 1.5);
      path.lineTo(14.5, 5);
      path.lineTo(5, 14.5);
      path.closeSubpath();
      for (int i = 0; i < 4; ++i) {
        // The ticks start on the ruler's upper left edge, where x + y is 12.5: (4, 8.5), (6.2,
        // 6.3), (8.4, 4.1), (10.6, 1.9). Even ones are long and odd ones short.
        const double x = 4 + i * 2.2, y = 8.5 - i * 2.2;
        path.moveTo(x, y);
        path.lineTo(x + (i % 2 ? 1.2 : 2), y + (i % 2 ? 1.2 : 2));
      }
      break;
  }
  p.drawPath(path);
  // Painting must end before the pixmap is copied into the icon and read by the second painter.
  p.end();
  QIcon out;
  out.addPixmap(pm, QIcon::Normal);
  // Disabled controls are drawn at 40 %.
  QPixmap faded(pm.size());
  // pm.size() counts real pixels and a new pixmap has ratio 1, so the ratio is set again. Without
  // it the copy would be drawn at half size in one corner.
  faded.setDevicePixelRatio(2);
  faded.fill(Qt::transparent);
  QPainter fp(&faded);
  fp.setOpacity(0.4);
  fp.drawPixmap(0, 0, pm);
  fp.end();
  out.addPixmap(faded, QIcon::Disabled);
  return out;
}

namespace {

QFrame* rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedSize(1, 20);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(ui::hex(Token::Rule)));
  return line;
}

}  // namespace

Toolbar::Toolbar(store::StoreHub& hub, ToolbarActions actions, QWidget* parent)
    : ui::Scaled<QFrame>(parent), hub_(hub), actions_(std::move(actions)) {
  setObjectName("toolbar");
  setAccessibleName("Toolbar");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui::color(Token::PlateDeep));
  setPalette(pal);
  // Must exist before the first addButton, which adds to the layout of target_, at this point the
  // bar itself.
  auto* flow = new ui::FlowLayout(this, 4, 4);
  flow->setContentsMargins(8, 5, 8, 5);

  addButton(
      "New", "Start a new quote", [this] { actions_.onNew(); }, ToolbarIcon::New);
  addButton(
      "Open quote", "Open a saved quote", [this] { actions_.onOpenQuote(); }, ToolbarIcon::Open);
  addButton(
      "Save quote", "Save this quote to a file (Ctrl+S)", [this] { actions_.onSaveQuote(); },
      ToolbarIcon::Save);
  addButton(
      "Open print", "Open a print: PDF, TIF, JPG or PNG", [this] { actions_.onOpenPrint(); },
      ToolbarIcon::Print);
  rules_.push_back(rule(this));
  flow->addWidget(rules_.back());
  // Groups wrap as one piece.
  auto group = [this, flow](const char* label, bool pinned = false) {
    auto* box = new QWidget(this);
    box->setAccessibleName(label);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (pinned) {
      flow->addPinnedRight(box);
    } else {
      flow->addWidget(box);
    }
    groups_.push_back(box);
    // Buttons added from here on land in this box, until target_ is changed again.
    target_ = box;
    return box;
  };
  group("Tools");
  // The mode is read at the moment of the press, not when the button is built, because the outcome
  // depends on both the current mode and the pressed one.
  auto pressMode = [this](Mode m) { hub_.store().setMode(modeAfterPress(hub_.state().mode, m)); };
  select_ = addButton("Select", {}, [pressMode] { pressMode(Mode::Pan); });
  measure_ = addButton(
      "Measure", {}, [pressMode] { pressMode(Mode::Measure); }, ToolbarIcon::Measure);
  sight_ = addButton("Sight lines (X)",
                     "Lines across the print through the pointer while you draw, to line a click up with an "
                     "edge. Press X to turn them on or off.",
                     [this] { hub_.store().toggleSightLines(); });
  undo_ = addButton("Undo", "Undo (Ctrl+Z)", [this] { hub_.store().undo(); });
  redo_ = addButton("Redo", "Redo (Ctrl+Y)", [this] { hub_.store().redo(); });
  clear_ = addButton("Clear paths", {}, [this] { hub_.store().clearFeatures(); });
  addButton("Library",
            "Edit the materials table, and back up or bring in your saved tools, machines and rates",
            [this] { hub_.store().setLibraryOpen(true); });
  group("Show or hide panels", true);
  // The order left, right, table is repeated in refresh, which matches its flags to panels_ by
  // index. Change both together.
  const std::pair<const char*, PanelName> panels[] = {
      {"Layers", PanelName::Left}, {"Settings", PanelName::Right}, {"Table", PanelName::Table}};
  for (int i = 0; i < 3; ++i) {
    const auto [label, key] = panels[i];
    panels_[i] = addButton(label, {}, [this, key = key] { hub_.store().togglePanel(key); });
  }
  target_ = this;
  rules_.push_back(rule(this));
  flow->addWidget(rules_.back());
  group("Size of the bars and the table");
  smaller_ = addButton(QString::fromUtf8("A\u2212"),
                       "Make the top bars and the bottom table smaller, to see more "
                       "of the print",
                       [this] { hub_.store().zoomUi(-0.1); });
  // Replaces the name addButton took from the label, since a letter with a sign says little when
  // read aloud.
  smaller_->setAccessibleName("Smaller bars and table");
  larger_ =
      addButton("A+", "Make the top bars and the bottom table larger", [this] { hub_.store().zoomUi(0.1); });
  larger_->setAccessibleName("Larger bars and table");
  target_ = this;
  group("Units");
  inch_ = addButton("Inch", {}, [this] { hub_.store().setUnits(records::Units::In); });
  metric_ = addButton("Metric", {}, [this] { hub_.store().setUnits(records::Units::Mm); });
  // A form over the print shows its lengths in the new units and keeps
  // the keys, as it does through every press that only changes how the
  // work is shown.
  for (QPushButton* shows : {inch_, metric_, sight_, smaller_, larger_})
    shows->setProperty(ui::kShowsOnly, true);
  for (QPushButton* panel : panels_) panel->setProperty(ui::kShowsOnly, true);

  target_ = this;
  chainPanels();
  // Comes after the last addButton, because it walks icons_ and the buttons have no picture until
  // then.
  setIconPixels(13);
  connect(&hub_, &store::StoreHub::changed, this, &Toolbar::refresh);
  // The signal only reports later changes, so the first state is applied by hand.
  refresh();
}

// The new button belongs to target_, which must already have a layout. It is also appended to
// buttons_, whose order chainPanels relies on.
QPushButton* Toolbar::addButton(const QString& label, const QString& tooltip, std::function<void()> action,
                                std::optional<ToolbarIcon> icon) {
  auto* b = new ui::PlainButton(label, target_);
  b->setAccessibleName(label);
  if (!tooltip.isEmpty()) b->setToolTip(tooltip);
  b->setFocusPolicy(Qt::TabFocus);
  buttons_.push_back(b);
  // A click takes no keys: the window's manners take them from the box
  // they were typing into before the action runs.
  connect(b, &QPushButton::clicked, this, std::move(action));
  if (icon) icons_[b] = *icon;
  target_->layout()->addWidget(b);
  return b;
}

bool Toolbar::event(QEvent* event) {
  const bool done = ui::Scaled<QFrame>::event(event);
  // The buttons have their places once the layout has set them.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) chainPanels();
  return done;
}

void Toolbar::chainPanels() {
  // The panel switches sit at the right end of the first line: Tab meets
  // them after the last button drawn on that line, the units while the bar
  // fits one line.
  const int firstLine = panels_[0]->mapTo(this, QPoint()).y() + panels_[0]->height() / 2;
  QPushButton* after = nullptr;
  for (QPushButton* b : buttons_) {
    // The switches are created between Library and the size buttons but drawn at the right end, so
    // they cannot serve as their own anchor.
    if (std::find(std::begin(panels_), std::end(panels_), b) != std::end(panels_)) continue;
    // Later buttons flow after this one, so the search can stop at the first one below the line.
    if (b->mapTo(this, QPoint()).y() > firstLine) break;
    after = b;
  }
  if (after) ui::chainAfter(after, {std::begin(panels_), std::end(panels_)});
}

// Scales the same base sizes the constructor sets, so keep the two in step. Rule lines grow in
// height only, and icons are left to setIconPixels.
void Toolbar::applyScale(const ui::UiScale& scale) {
  auto* flow = static_cast<ui::FlowLayout*>(layout());
  if (!flow) return;
  flow->setContentsMargins(scale.px(8), scale.px(5), scale.px(8), scale.px(5));
  flow->setSpacings(scale.px(4), scale.px(4));
  for (QFrame* r : rules_) r->setFixedSize(1, scale.px(20));
  for (QWidget* g : groups_) g->layout()->setSpacing(scale.px(4));
}

void Toolbar::setIconPixels(int px) {
  for (const auto& [button, icon] : icons_) {
    button->setIcon(toolbarIcon(icon, ui::color(Token::Ink), px));
    button->setIconSize(QSize(px, px));
  }
}

// Sets each control from a fresh model, without relying on what was shown before, so repeated
// calls do no harm.
void Toolbar::refresh() {
  const ToolbarModel m = toolbarModel(hub_.state());
  QPushButton* modeButtons[] = {select_, measure_};
  // Model entries pair with the buttons by position, Select then Measure. The bounds guard against
  // a list shorter or longer than two.
  for (std::size_t i = 0; i < m.modes.size() && i < 2; ++i) {
    modeButtons[i]->setEnabled(m.modes[i].enabled);
    modeButtons[i]->setToolTip(QString::fromStdString(m.modes[i].tooltip));
    // Pressed while its mode is current, enabled or not ("Select" before a
    // print is open): the pressed face then fades as any disabled control.
    ui::setPressedLook(modeButtons[i], m.modes[i].pressed);
  }
  // Sight lines on: an accent border and a light accent fill.
  const QString sightLook = m.sightLines ? QStringLiteral("QPushButton { border-color: %1; background: %2; }")
                                               .arg(ui::hex(Token::Layout), ui::hex(Token::LayoutWash))
                                         : QString();
  // Setting a style sheet makes Qt restyle the button even when the text is equal, so this is done
  // only on a real change.
  if (sight_->styleSheet() != sightLook) sight_->setStyleSheet(sightLook);
  sight_->setProperty("checkedState", m.sightLines);
  undo_->setEnabled(m.undoEnabled);
  redo_->setEnabled(m.redoEnabled);
  const QString clearLabel = QString::fromStdString(m.clearLabel);
  if (clear_->text() != clearLabel) {
    clear_->setText(clearLabel);
    clear_->setAccessibleName(clearLabel);
  }
  clear_->setEnabled(m.clearEnabled);
  const bool shown[] = {m.panels.left, m.panels.right, m.panels.table};
  for (int i = 0; i < 3; ++i) {
    ui::setPressedLook(panels_[i], shown[i]);
    panels_[i]->setToolTip(
        QString::fromStdString(panelToggleTooltip(panels_[i]->text().toStdString(), shown[i])));
  }
  smaller_->setEnabled(m.zoomOutEnabled);
  larger_->setEnabled(m.zoomInEnabled);
  ui::setPressedLook(inch_, m.units == records::Units::In);
  ui::setPressedLook(metric_, m.units == records::Units::Mm);
}

}  // namespace quorrel::frame
