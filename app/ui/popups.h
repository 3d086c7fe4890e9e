#pragma once
// Lists and frames that open under a box or a button, at the scale of the
// panel they open from.

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QListWidget;
class QVBoxLayout;

namespace quorrel::ui {

// A list anchored under a text box that must keep the focus while the list
// shows (the tool-name suggestions): a frameless tool window that never
// activates. A press outside the box, the list and the extra widget (the
// box's own drop button) closes it, and lets the press go on to what it
// was aimed at; so does the focus leaving the box, and Escape anywhere in
// the box's window. It moves with its box, and closes when the box is
// scrolled out of sight.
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
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Closes on a press outside or when the keys go elsewhere, closes on
  // Escape and takes it, follows the box as it moves. True: the event is
  // taken.
  bool watch(QObject* watched, QEvent* event);
  bool isInside(const QWidget* w) const;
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
  // As tall as its content at its width (rows that wrap included), within
  // the window; placed under the anchor again. Called again when the
  // content changes while it is open.
  void fitContent();

 private:
  QPointer<QWidget> anchor_;
  QVBoxLayout* body_;
};

// Makes the open list of a drop-down as tall as its rows, within its
// window and screen: Qt sizes it before the list's own margins are known
// and then scrolls a list of three rows.
void fitDropDownList(QComboBox* box);

}  // namespace quorrel::ui
