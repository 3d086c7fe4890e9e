#pragma once
// A 5-px handle between two regions whose sizes the store owns and clamps.
// A press records the pointer's coordinate on the axis and the size at that
// moment; each move then reports (recorded size, travel) unclamped, and a
// double-click asks for the default size.

#include <QWidget>
#include <functional>

namespace quorrel::ui {

class SplitterHandle : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThickness = 5;

  // Qt::Horizontal resizes along x (a vertical bar), Qt::Vertical along y.
  // `label` is the accessible name; `currentSize` gives the size a drag
  // starts from.
  SplitterHandle(Qt::Orientation axis, const QString& label, std::function<int()> currentSize,
                 QWidget* parent = nullptr);

  Qt::Orientation axis() const { return axis_; }
  bool isDragging() const { return dragging_; }

 signals:
  void sizeDragged(int startSize, int delta);
  void resetRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int along(const QPointF& globalPos) const;

  Qt::Orientation axis_;
  std::function<int()> currentSize_;
  bool dragging_ = false;
  bool hovered_ = false;
  int startCoord_ = 0;
  int startSize_ = 0;
};

}  // namespace quorrel::ui
