#pragma once
// Panels whose whole content scales with their width (the left panel from a
// base of 184 px, the right from 236 px). Qt cannot zoom a widget subtree,
// so the sizes themselves are scaled: s = width / base, every kit size is
// px(n) = round(n x s), the kit style sheet is re-applied to the content at
// that scale, and kit widgets below take their fixed sizes from it.

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "app/ui/ui_scale.h"

namespace quorrel::ui {

// A widget with sizes of its own that follow the scale of its subtree.
class Scalable {
 public:
  virtual ~Scalable() = default;
  virtual void applyScale(const UiScale& scale) = 0;
};

// A kit widget with scaled sizes: it takes the scale of its subtree when
// polished or moved to another parent, so a row added to a scaled panel
// later is sized at once.
template <class Base>
class Scaled : public Base, public Scalable {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* event) override;
};

// The scale of the subtree a widget is in (the nearest ancestor, the widget
// included, that was given one), else 1.
UiScale scaleOf(const QWidget* widget);

// Gives a subtree its scale: the kit style sheet at that scale on `root`,
// and new sizes to every Scalable below it. Used by the scaled panels and
// by the blocks drawn at the interface zoom.
void setSubtreeScale(QWidget* root, const UiScale& scale);

// Every Scalable of a subtree (the root included) takes the scale it is in.
void rescaleSubtree(QWidget* root);

// Gives a subtree its scale for its Scalables and for scaleOf, leaving its
// sheet to the caller (the blocks drawn at the interface zoom set their own).
void markSubtreeScale(QWidget* root, const UiScale& scale);

template <class Base>
bool Scaled<Base>::event(QEvent* event) {
  if (event->type() == QEvent::Polish) applyScale(scaleOf(this));
  if (event->type() == QEvent::ParentChange) rescaleSubtree(this);
  return Base::event(event);
}

class ScaledPanel : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScaledPanel(int baseWidth, QWidget* parent = nullptr);

  // Give this a layout and the panel's content. It keeps the viewport's
  // width (no horizontal scrolling) and scrolls vertically.
  QWidget* content() const { return content_; }
  int baseWidth() const { return baseWidth_; }
  UiScale scale() const { return scale_; }
  int px(double n) const { return scale_.px(n); }

 signals:
  void scaleChanged(double factor);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The focus moved on is brought into sight once the layout is done, not
  // at once, where a control hidden or shown just now has not moved the
  // others yet.
  bool focusNextPrevChild(bool next) override;

 private:
  void rescale();
  void fitContent();
  // Scrolls to the control with the focus once the layouts are done.
  void showFocusSoon();

  int baseWidth_;
  QWidget* content_;
  UiScale scale_;
  bool applied_ = false;
  QTimer throttle_;
};

}  // namespace quorrel::ui
