#pragma once
// Floating boxes over the print that the user can drag out of the way. A
// press on the box stops there (the print under it must not pan); unless it
// is on a button or an input, it starts a drag that shifts the box by the
// pointer's travel. The shift is the box's own and is lost when it closes.

#include <QFrame>
#include <QPoint>
#include <QWidget>

namespace quorrel::ui {

class DragToMove : public QFrame {
  Q_OBJECT

 public:
  explicit DragToMove(QWidget* parent = nullptr);

  QPoint offset() const { return offset_; }
  // Its place, without the user's shift.
  QPoint home() const { return home_; }
  void resetOffset();
  // Puts the box at its place plus the user's shift; the view that lays out
  // its floating boxes calls this instead of move().
  void placeAt(const QPoint& home);

 signals:
  void offsetChanged(QPoint offset);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void setOffset(const QPoint& offset);

  QPoint home_;
  bool homeSet_ = false;
  QPoint offset_;
  bool dragging_ = false;
  QPoint pressGlobal_;
  QPoint pressOffset_;
};

// The grip glyph "⠿" before a floating box's title: drawn, not text, so it
// cannot be selected and assistive technology does not read it.
class DragGrip : public QWidget {
  Q_OBJECT

 public:
  explicit DragGrip(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrel::ui
