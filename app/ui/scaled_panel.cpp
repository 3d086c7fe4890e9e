#include "app/ui/scaled_panel.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariant>
#include <cmath>

#include "app/ui/theme.h"

namespace quorrel::ui {

namespace {
constexpr const char* kScaleProperty = "uiScale";

// The kit's sheet for a subtree at `scale`, or none where the application's
// sheet already gives the same rules: every sheet on a subtree makes each
// widget below it match all the rules once more when it is polished.
QString subtreeSheet(const UiScale& scale) {
  QString sheet = styleSheet(scale);
  if (qApp && qApp->styleSheet() == sheet) return {};
  return sheet;
}

void setSheet(QWidget* root, const QString& sheet) {
  // Setting even the same sheet again restyles the whole subtree.
  if (root->styleSheet() != sheet) root->setStyleSheet(sheet);
}
}  // namespace

UiScale scaleOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kScaleProperty);
    if (v.isValid()) return UiScale(v.toDouble());
  }
  return UiScale{};
}

void rescaleSubtree(QWidget* root) {
  if (auto* self = dynamic_cast<Scalable*>(root)) self->applyScale(scaleOf(root));
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* s = dynamic_cast<Scalable*>(w)) s->applyScale(scaleOf(w));
  }
}

void markSubtreeScale(QWidget* root, const UiScale& scale) {
  root->setProperty(kScaleProperty, scale.factor());
  rescaleSubtree(root);
}

void setSubtreeScale(QWidget* root, const UiScale& scale) {
  root->setProperty(kScaleProperty, scale.factor());
  setSheet(root, subtreeSheet(scale));
  rescaleSubtree(root);
}

ScaledPanel::ScaledPanel(int baseWidth, QWidget* parent)
    : QScrollArea(parent), baseWidth_(baseWidth > 0 ? baseWidth : 1), content_(new QWidget) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  setWidget(content_);
  // Styled at the base scale from the start, so the panel's first size, which
  // is usually its base width, restyles nothing that was just polished.
  content_->setProperty(kScaleProperty, scale_.factor());
  setSheet(content_, subtreeSheet(scale_));
  content_->installEventFilter(this);
  throttle_.setSingleShot(true);
  throttle_.setInterval(16);
  connect(&throttle_, &QTimer::timeout, this, &ScaledPanel::rescale);
  // The panel scrolls to show the control with the focus; not under a
  // click, whose control is in view and must not move from the pointer.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && content_->isAncestorOf(now) && QGuiApplication::mouseButtons() == Qt::NoButton)
      showFocusSoon();
  });
}

bool ScaledPanel::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void ScaledPanel::showFocusSoon() {
  QTimer::singleShot(0, this, [this] {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* focus = QApplication::focusWidget();
    if (focus && content_->isAncestorOf(focus)) ensureWidgetVisible(focus, 0, px(8));
  });
}

void ScaledPanel::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The first scale goes on at once; while a splitter drags, at most one
  // re-styling per frame, and none for a change under 1 %.
  if (!applied_) {
    rescale();
  } else if (std::abs(width() / double(baseWidth_) - scale_.factor()) >= 0.01 && !throttle_.isActive()) {
    throttle_.start();
  }
  fitContent();
}

bool ScaledPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) fitContent();
  return QScrollArea::eventFilter(watched, event);
}

void ScaledPanel::rescale() {
  const UiScale next(width() / double(baseWidth_));
  const bool same = std::abs(next.factor() - scale_.factor()) < 0.01;
  if (applied_ && same) return;
  applied_ = true;
  if (same) {
    rescaleSubtree(content_);
  } else {
    scale_ = next;
    setSubtreeScale(content_, scale_);
  }
  fitContent();
  emit scaleChanged(scale_.factor());
}

void ScaledPanel::fitContent() {
  const int w = viewport()->width();
  int h = content_->sizeHint().height();
  if (QLayout* l = content_->layout()) {
    h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
  }
  content_->resize(w, std::max(h, viewport()->height()));
}

}  // namespace quorrel::ui
