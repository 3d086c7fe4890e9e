#pragma once
// Items in rows that wrap to the next line when the width runs out (the
// toolbar, the operation bar, chips of common sizes).

#include <QLayout>
#include <QList>

namespace quorrel::ui {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 4, int vSpacing = 4);
  ~FlowLayout() override;

  void setSpacings(int hSpacing, int vSpacing);
  // Keeps this widget at the right end of the first line; the other items
  // flow in the room left of it, and under it on the lines below.
  void addPinnedRight(QWidget* widget);
  int horizontalSpacing() const { return hSpacing_; }
  int verticalSpacing() const { return vSpacing_; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int doLayout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  QLayoutItem* pinned_ = nullptr;
  int hSpacing_;
  int vSpacing_;
};

}  // namespace quorrel::ui
