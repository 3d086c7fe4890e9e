#pragma once
// The window's own chrome and the first-run screens: the title bar, the
// error and notice bars, the choice dialog, and the terms, welcome and
// notices dialogs.

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/frame/print_session.h"
#include "app/ui/overlay.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;

namespace quorrel::model {
class SettingsStore;
}  // namespace quorrel::model
namespace quorrel::store {
class ProjectStore;
}  // namespace quorrel::store
namespace quorrel::ui {
class LooseNumberEdit;
class RefusalNote;
}  // namespace quorrel::ui

namespace quorrel::frame {

// The application icon, drawn (no picture file is needed at run time).
QPixmap appIconPixmap(int size);

// The bar across the top that stands in for the system frame: a press on
// its own surface moves the window, a double-click toggles maximize.
class TitleBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 32;
  explicit TitleBar(ui::HostBridge& host, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  ui::HostBridge& host_;
  bool pressed_ = false;
};

// A strip with a text and an underlined "Dismiss" (the error bar in warn
// with white text, the notice bar in layout-wash).
class MessageBar : public QFrame {
  Q_OBJECT
 public:
  enum class Kind { Error, Notice };
  MessageBar(Kind kind, QWidget* parent = nullptr);
  // Shows the bar with the text, or hides it for none.
  void setMessage(const std::optional<std::string>& text);
  QString text() const;

 signals:
  void dismissed();

 private:
  Kind kind_;
  QLabel* label_;
};

// Shows one question: heading, text, "Cancel" first, then the options.
class ChoiceDialog : public ui::OverlayDialog {
  Q_OBJECT
 public:
  explicit ChoiceDialog(QWidget* anyWidgetOfWindow);
  // Shows the request; `answer(i)` gets the option's index, -1 for Cancel.
  void showRequest(const ChoiceRequest& request, std::function<void(int)> answer);

 private:
  QLabel* title_;
  QLabel* text_;
  QHBoxLayout* buttons_;
  std::function<void(int)> answer_;
};

// A text from the program's resources, or nothing when it cannot be read.
std::optional<QString> resourceText(const QString& path);

class NoticesDialog : public ui::OverlayDialog {
  Q_OBJECT
 public:
  explicit NoticesDialog(QWidget* anyWidgetOfWindow, const QString& resource = ":/notices.txt");
};

// Covers the whole window until the terms are accepted.
class TermsDialog : public ui::ModalOverlay {
  Q_OBJECT
 public:
  static constexpr int kLayer = 100;
  explicit TermsDialog(QWidget* anyWidgetOfWindow, const QString& resource = ":/terms.txt",
                       const QString& privacyResource = ":/privacy.txt");

 signals:
  void acceptedTerms();
  void declinedTerms();

 private:
  QPointer<NoticesDialog> notices_;
};

// Asks for the company name and the shop rate once. A rate typed that is
// no number above 0 is said to be refused under its box, and keeps the
// dialog open until it is mended, emptied or skipped.
class WelcomeDialog : public ui::OverlayDialog {
  Q_OBJECT
 public:
  static constexpr int kLayer = 10;
  WelcomeDialog(QWidget* anyWidgetOfWindow, model::SettingsStore& settings, store::ProjectStore& store);

 private:
  void startQuoting();
  void done();

  model::SettingsStore& settings_;
  store::ProjectStore& store_;
  QLineEdit* company_;
  ui::LooseNumberEdit* rate_;
  ui::RefusalNote* rateRefusal_;
};

}  // namespace quorrel::frame
