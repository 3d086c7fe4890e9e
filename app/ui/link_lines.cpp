#include "app/ui/link_lines.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "app/ui/readouts.h"
#include "app/ui/tab_order.h"

namespace quorrel::ui {

namespace {

// Lines made beyond each edge of the view, so a small scroll or a Tab to
// the next link finds it made.
constexpr int kSpareLines = 8;
// A list this short makes every line, in view or not, so every link of it
// is in the Tab order as in any column of buttons.
constexpr int kAllMadeUpTo = 40;

QPushButton* makeLink(const QString& text, const QString& tip, QWidget* parent) {
  auto* link = new QPushButton(text, parent);
  link->setProperty("look", "link");
  link->setAutoDefault(false);
  link->setToolTip(tip);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

QLabel* makeText(const QString& text, QWidget* parent) {
  QLabel* label = makeLabel(text, nullptr, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

LinkLines::LinkLines(int spacing, const QString& linkTip, QWidget* parent)
    : QWidget(parent), spacing_(spacing), linkTip_(linkTip) {
  textProbe_ = makeText({}, this);
  textProbe_->hide();
  linkProbe_ = makeLink(QStringLiteral("X"), {}, this);
  linkProbe_->setFocusPolicy(Qt::NoFocus);
  linkProbe_->hide();
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void LinkLines::setLines(std::vector<TextLine> lines) {
  if (lines == lines_) return;
  for (std::size_t i = 0; i < made_.size(); ++i) {
    QWidget* w = made_[i];
    if (!w) continue;
    if (i >= lines.size() || lines[i].link != lines_[i].link) {
      w->hide();
      w->deleteLater();  // it may be the link whose click led here
      made_[i] = nullptr;
    } else if (lines[i].text != lines_[i].text) {
      if (auto* link = qobject_cast<QPushButton*>(w)) {
        link->setText(lines[i].text);
      } else if (auto* text = qobject_cast<QLabel*>(w)) {
        text->setText(lines[i].text);
      }
    }
  }
  lines_ = std::move(lines);
  made_.resize(lines_.size(), nullptr);
  forget();
  updateGeometry();
  placeLines();
}

QWidget* LinkLines::lineWidget(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < made_.size() ? made_[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

void LinkLines::forget() {
  for (Measure& m : measures_) m.width = -1;
  widestLink_ = -1;
}

int LinkLines::widestLink() const {
  if (widestLink_ >= 0) return widestLink_;
  // A link does not wrap: the widest one, its text whole, measured as a
  // button measures its text.
  linkProbe_->ensurePolished();
  const QFontMetrics fm = linkProbe_->fontMetrics();
  int widest = 0;
  for (const TextLine& line : lines_) {
    if (line.link) widest = std::max(widest, fm.size(Qt::TextShowMnemonic, line.text).width());
  }
  const int extra =
      linkProbe_->sizeHint().width() - fm.size(Qt::TextShowMnemonic, linkProbe_->text()).width();
  widestLink_ = widest > 0 ? widest + extra : 0;
  return widestLink_;
}

const LinkLines::Measure& LinkLines::measured(int width) const {
  for (const Measure& m : measures_) {
    if (m.width == width) return m;
  }
  Measure& m = measures_[nextMeasure_];
  nextMeasure_ = 1 - nextMeasure_;
  if (linkHeight_ < 0) {
    linkProbe_->ensurePolished();
    linkHeight_ = linkProbe_->sizeHint().height();
  }
  textProbe_->ensurePolished();
  m.width = width;
  m.tops.resize(lines_.size());
  m.heights.resize(lines_.size());
  int y = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    int h = linkHeight_;
    if (!lines_[i].link) {
      textProbe_->setText(lines_[i].text);
      h = textProbe_->heightForWidth(width);
      if (h < 0) h = textProbe_->sizeHint().height();
    }
    m.tops[i] = y;
    m.heights[i] = h;
    y += h + spacing_;
  }
  m.total = lines_.empty() ? 0 : y - spacing_;
  return m;
}

int LinkLines::heightForWidth(int width) const { return measured(width).total; }

QSize LinkLines::sizeHint() const {
  // As wide as the widest link, which does not wrap.
  const int widest = widestLink();
  const int w = widest > 0 ? widest : textProbe_->sizeHint().width();
  return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize LinkLines::minimumSizeHint() const {
  // Never narrower than a link's whole text; plain lines wrap.
  const int widest = widestLink();
  return {widest, heightForWidth(width() > 0 ? width() : widest)};
}

QRect LinkLines::shownRect() const {
  if (!isVisible()) return {};
  // This widget's rectangle clipped by every widget it sits in, in its own
  // coordinates.
  QRect r = rect();
  QPoint at;
  const QWidget* w = this;
  while (!w->isWindow() && w->parentWidget()) {
    at += w->pos();
    w = w->parentWidget();
    r &= w->rect().translated(-at);
  }
  return r;
}

void LinkLines::placeLines() {
  // Showing a line can move the views around it; this pass places them all.
  if (placing_) return;
  placing_ = true;
  place();
  placing_ = false;
}

void LinkLines::place() {
  const int n = static_cast<int>(lines_.size());
  int first = n;
  int last = -1;
  const QRect view = shownRect();
  const Measure& m = measured(width());
  if (n <= kAllMadeUpTo) {
    first = 0;
    last = n - 1;
  } else if (!view.isEmpty()) {
    const auto top = std::upper_bound(m.tops.begin(), m.tops.end(), view.top());
    const auto bottom = std::upper_bound(m.tops.begin(), m.tops.end(), view.bottom());
    first = std::max(0, static_cast<int>(top - m.tops.begin()) - 1 - kSpareLines);
    last = std::min(n - 1, static_cast<int>(bottom - m.tops.begin()) - 1 + kSpareLines);
  }
  // The line being typed on or tabbed to stays, with its neighbours, so Tab
  // walks on from it.
  int focused = -1;
  if (QWidget* focus = QApplication::focusWidget()) {
    for (int i = 0; i < n; ++i) {
      if (made_[static_cast<std::size_t>(i)] == focus) focused = i;
    }
  }
  const auto kept = [&](int i) {
    return (i >= first && i <= last) || (focused >= 0 && std::abs(i - focused) <= kSpareLines);
  };
  for (int i = 0; i < n; ++i) {
    QWidget*& w = made_[static_cast<std::size_t>(i)];
    if (w && !kept(i)) {
      w->hide();
      w->deleteLater();
      w = nullptr;
    }
  }
  if (!isVisible()) return;
  QWidget* before = nullptr;  // the last line placed, for the Tab order
  QList<QWidget*> fresh;
  for (int i = 0; i < n; ++i) {
    if (!kept(i)) continue;
    QWidget*& w = made_[static_cast<std::size_t>(i)];
    const bool made = !w;
    if (made) w = makeLine(i);
    const auto at = static_cast<std::size_t>(i);
    const int lineWidth = lines_[at].link ? std::min(width(), w->sizeHint().width()) : width();
    const QRect geometry(0, m.tops[at], lineWidth, m.heights[at]);
    if (w->geometry() != geometry) w->setGeometry(geometry);
    if (made) {
      w->show();
      fresh << w;
      // A line made late goes after the one drawn above it.
      if (!tabRoot_) chainAfter(before, {w});
    }
    before = w;
  }
  if (tabRoot_ && !fresh.isEmpty()) fitTabOrder(tabRoot_, fresh);
}

QWidget* LinkLines::makeLine(int index) {
  const TextLine& line = lines_[static_cast<std::size_t>(index)];
  if (!line.link) return makeText(line.text, this);
  QPushButton* link = makeLink(line.text, linkTip_, this);
  link->installEventFilter(this);
  connect(link, &QPushButton::clicked, this, [this, index] { emit linkClicked(index); });
  return link;
}

void LinkLines::watchAncestors() {
  for (const QPointer<QWidget>& w : watched_) {
    if (w) w->removeEventFilter(this);
  }
  watched_.clear();
  for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    w->installEventFilter(this);
    watched_.emplace_back(w);
  }
}

bool LinkLines::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      watchAncestors();
      placeLines();
      break;
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
      placeLines();
      break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
      linkHeight_ = -1;
      forget();
      updateGeometry();
      placeLines();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool LinkLines::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A view around it scrolled or changed size: other lines show.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->isAncestorOf(this)) placeLines();
      break;
    // A link tabbed to: its neighbours are made, so Tab goes on.
    case QEvent::FocusIn:
      placeLines();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel::ui
