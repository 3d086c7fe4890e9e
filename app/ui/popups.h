#pragma once
// Lists and frames that open under a box or a button, at the scale of the
// panel they open from.

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QVBoxLayout;

namespace quorrel::ui {

// A list anchored under a text box that must keep the focus while the list
// shows (the tool-name suggestions): a frameless tool window that never
// activates. A press outside the box, the list and the extra widget (the
// box's own drop button) closes it, and lets the press go on to what it
// was aimed at. It moves with its box, and closes when the box is scrolled
// out of sight.
class DropList : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMaxListHeight = 192;

  explicit DropList(QWidget* anchor);
  ~DropList() override;

  void setItems(const QStringList& items);
  QStringList items() const;
  // A widget whose presses do not count as outside (a toggle button).
  void setExtraInside(QWidget* widget) { extra_ = widget; }
  // Shows the list under the anchor, as wide as it, at the anchor's scale.
  void openUnder();
  // The highlighted row moves by `step` (arrow keys forwarded by the box).
  void moveCurrent(int step);
  // Picks the highlighted row; false when none is.
  bool pickCurrent();
  QListWidget* list() const { return list_; }

 signals:
  void picked(const QString& item);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  // Closes on a press outside, follows the box as it moves.
  void watch(QObject* watched, QEvent* event);
  bool isInside(QWidget* w) const;
  void follow();

  QPointer<QWidget> anchor_;
  QPointer<QWidget> extra_;
  QListWidget* list_;
  bool filtering_ = false;
};

// A popup frame under a button (the tool-size picker); any press outside
// closes it.
class Popover : public QFrame {
  Q_OBJECT

 public:
  explicit Popover(QWidget* anchor);
  QVBoxLayout* body() const { return body_; }
  // Opens under the anchor, kept on the anchor's screen, at its scale.
  void openUnder();

 private:
  QPointer<QWidget> anchor_;
  QVBoxLayout* body_;
};

}  // namespace quorrel::ui
