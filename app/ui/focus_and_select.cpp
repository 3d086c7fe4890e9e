#include "app/ui/focus_and_select.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <cstdint>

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

  // Shown anew for other work (a form over the print given another
  // shape): the keys come into the box again, its text selected.
  void again() {
    if (!box_ || !box_->isVisible()) return;
    const bool had = box_->hasFocus();
    disarm();
    arm();
    // The text it shows now is for the new work, typed over as a whole.
    if (had) selectAllOf(box_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_) {
      if (event->type() == QEvent::Show && !armed_) arm();
      if (event->type() == QEvent::Hide && armed_) disarm();
    }
    return false;
  }

 private:
  void arm() {
    armed_ = true;
    keysAtArm_ = keysPressed();
    openedByPress_ = QGuiApplication::mouseButtons() != Qt::NoButton;
    tryNow();
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { tryLater(); });
    timer_->start(0);
    if (!listening_) {
      listening_ = true;
      addMannerRule(this, MannerStage::Watch, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease},
                    [this](QObject*, QEvent* event) {
                      // The press that opened it, still on its way to the
                      // parents of what it was aimed at.
                      if (event->type() == QEvent::MouseButtonPress && openedByPress_) return false;
                      stopListening();
                      if (event->type() == QEvent::MouseButtonRelease) {
                        // The release of the click that opened it: after the
                        // release has been handled, so its own focus change
                        // comes first.
                        laterUnlessKeyed(this, 0, [this] { tryLater(); });
                      } else {
                        // A press since is the user's own click, which goes
                        // where it was aimed.
                        delete timer_;
                      }
                      return false;
                    });
    }
  }

  // Again, unless a key was typed since the box was shown: the keys are
  // where that key sent them, in the box or wherever the user took them.
  void tryLater() {
    if (keysPressed() == keysAtArm_) tryNow();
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
    selectAllOf(box_);
  }

  static void selectAllOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
      line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) {
      spin->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
      text->selectAll();
    }
  }

  QPointer<QWidget> box_;
  QPointer<QTimer> timer_;
  bool listening_ = false;
  bool armed_ = false;
  std::uint64_t keysAtArm_ = 0;
  bool openedByPress_ = false;
};

}  // namespace

void focusAndSelect(QWidget* box) {
  if (!box) return;
  if (QObject* made = box->findChild<QObject*>("focusAndSelect", Qt::FindDirectChildrenOnly)) {
    static_cast<FocusAndSelect*>(made)->again();
  } else {
    new FocusAndSelect(box);
  }
}

}  // namespace quorrel::ui
