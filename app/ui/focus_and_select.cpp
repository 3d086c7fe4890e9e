#include "app/ui/focus_and_select.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "app/ui/window_manners.h"

namespace quorrel::ui {

namespace {

class FocusAndSelect : public QObject {
 public:
  explicit FocusAndSelect(QWidget* box) : QObject(box), box_(box) {
    setObjectName("focusAndSelect");
    box->installEventFilter(this);
    if (box->isVisible()) arm();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_) {
      if (event->type() == QEvent::Show && !armed_) arm();
      if (event->type() == QEvent::Hide && armed_) disarm();
      // A key typed in the box is the user at work: the keys go where that
      // key sends them, never back here on a later turn.
      if (event->type() == QEvent::KeyPress && armed_) {
        delete timer_;
        stopListening();
      }
    }
    return false;
  }

 private:
  void arm() {
    armed_ = true;
    tryNow();
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { tryNow(); });
    timer_->start(0);
    if (!listening_) {
      listening_ = true;
      addMannerRule(this, MannerStage::Watch, {QEvent::MouseButtonRelease}, [this](QObject*, QEvent*) {
        // After the release has been handled, so its own focus change comes first.
        stopListening();
        QTimer::singleShot(0, this, [this] { tryNow(); });
        return false;
      });
    }
  }

  void stopListening() {
    if (!listening_) return;
    listening_ = false;
    dropMannerRules(this);
  }

  void disarm() {
    armed_ = false;
    delete timer_;
    stopListening();
  }

  void tryNow() {
    if (!box_ || !box_->isVisible() || box_->hasFocus()) return;
    box_->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(box_)) {
      line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box_)) {
      spin->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box_)) {
      text->selectAll();
    }
  }

  QPointer<QWidget> box_;
  QPointer<QTimer> timer_;
  bool listening_ = false;
  bool armed_ = false;
};

}  // namespace

void focusAndSelect(QWidget* box) {
  if (!box || box->findChild<QObject*>("focusAndSelect", Qt::FindDirectChildrenOnly)) return;
  new FocusAndSelect(box);
}

}  // namespace quorrel::ui
