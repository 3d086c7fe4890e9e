#pragma once
// Modal overlays drawn inside the window: a shade (or an opaque cover) over
// the whole top-level window, title bar included, with a sheet centred on
// it. While one is up the content under it is inert: the window manners'
// gate drops pointer, wheel, key, shortcut and drop events aimed at the
// window outside the topmost overlay, Tab cycles inside the overlay, and the
// focus cannot leave it. Being children of the window, they need no
// compositor and show in a grab of the window.

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quorrel::ui {

class ModalOverlay : public QWidget {
  Q_OBJECT

 public:
  // The overlay covers the top-level window of `anyWidgetOfWindow`. It starts
  // hidden; open() shows it.
  explicit ModalOverlay(QWidget* anyWidgetOfWindow);
  ~ModalOverlay() override;

  // What is painted over the content: ink at 40 % unless set (an opaque
  // colour hides the content whole).
  void setShade(const QColor& shade);
  // Overlays of a higher layer stay above those of a lower one whatever
  // their order of opening (the terms stay above the welcome dialog).
  void setLayer(int layer);
  int layer() const { return layer_; }

  // The sheet's width, at most `maxWidthFraction` of the window's, and its
  // height as a fraction of the window's; a fraction of 0 sizes the height
  // by the sheet's content.
  void setSheetSize(int width, double maxWidthFraction = 0.94, double heightFraction = 0);
  // The centred box; give it a layout and the content.
  QFrame* sheet() const { return sheet_; }
  // The box that takes the focus when the overlay opens; else the first one
  // in the Tab order.
  void setInitialFocus(QWidget* widget) { initialFocus_ = widget; }

  // Shows the overlay above the window's content and takes the focus.
  void open();
  // Hides the overlay and gives the focus back to where it was.
  void close();
  bool isOpen() const { return isOpen_; }

  // The topmost open overlay of a window, or none.
  static ModalOverlay* topmostOf(const QWidget* window);

 signals:
  void opened();
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeSheet();
  void takeFocus();

  QFrame* sheet_ = nullptr;
  QColor shade_;
  int layer_ = 0;
  bool isOpen_ = false;
  int sheetWidth_ = 384;
  double maxWidthFraction_ = 0.94;
  double heightFraction_ = 0;
  QPointer<QWidget> focusBefore_;
  QPointer<QWidget> initialFocus_;
  quint64 openedAt_ = 0;

  friend class InertGate;
};

// A modal overlay with the manners of a dialog: it ends with accept() or
// reject(), Enter in one of its boxes presses the default button (the
// dialog is a form), and Escape rejects when `escapeCloses` is set.
class OverlayDialog : public ModalOverlay {
  Q_OBJECT

 public:
  explicit OverlayDialog(QWidget* anyWidgetOfWindow);

  void setEscapeCloses(bool on) { escapeCloses_ = on; }
  // Enter presses this button; the dialog is then marked a form, so Enter in
  // one of its boxes does not merely leave the box.
  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const { return defaultButton_; }

 public slots:
  void accept();
  void reject();

 signals:
  void accepted();
  void rejected();
  void finished(bool accepted);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish(bool accepted);

  bool escapeCloses_ = false;
  QPointer<QPushButton> defaultButton_;
};

}  // namespace quorrel::ui
