#pragma once
// RootView: the window's whole content. Top to bottom: the title bar; the
// top block at the interface zoom (toolbar, part tabs, steps bar,
// add-operation bar); the error and notice bars; the main row (left panel,
// splitter, print canvas, splitter, right panel); the table splitter with
// the "Operations" and "Quote" tabs over the bottom table. The choice,
// terms, welcome and notices dialogs lie over it all.
//
// The views of later work go into named places (`setView`): the root only
// shows, hides and sizes them, so a view is added without changing the
// frame. Until a canvas is given, the canvas place shows the rendered page
// as a plain picture.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/print_session.h"
#include "app/store/store_hub.h"
#include "app/ui/file_dialogs.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quorrel::model {
class SettingsStore;
}
namespace quorrel::tooling {
class MaterialTable;
}
namespace quorrel::ui {
class SplitterHandle;
class ModalOverlay;
}  // namespace quorrel::ui

namespace quorrel::frame {

class ChoiceDialog;
class MessageBar;
class PagePicture;
class PartTabs;
class TermsDialog;
class Toolbar;
class WelcomeDialog;

enum class Place {
  Canvas,         // the print view, in the centre of the main row
  LeftPanel,      // shown while the left panel is on
  RightPanel,     // shown while the right panel is on
  StepsBar,       // in the top block, under the part tabs
  OperationBar,   // in the top block, under the steps bar
  OpsTable,       // the bottom "Operations" tab
  QuoteTab,       // the bottom "Quote" tab
  LibraryDialog,  // shown while the library is open
  ReviewDialog,   // over the window while the review is open
};
// The places whose view is an overlay of the window (a ui::ModalOverlay),
// opened and closed with its store flag.
inline constexpr bool isOverlayPlace(Place place) {
  return place == Place::LibraryDialog || place == Place::ReviewDialog;
}
inline constexpr int kPlaceCount = 9;

// Chooses files to open; the real one shows the system's file dialog. It
// only names them: the window reads each one itself (readChosenFile), so a
// file that is no plain file or is far too large is refused the same way
// whichever way it came.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Prints, several at once; empty when cancelled.
  virtual QStringList choosePrints(QWidget* parent) = 0;
  // One quote file; empty when cancelled.
  virtual QString chooseQuote(QWidget* parent) = 0;
  // One file of the kinds `filter` names (a DXF drawing, a library file),
  // under the chooser's own `title`; empty when cancelled. Choosers that
  // offer no other files answer as if cancelled.
  virtual QString chooseFile(QWidget* parent, const QString& title, const QString& filter);
};

// The dialogs of QFileDialog, filters in both letter cases.
class DialogFileChooser : public FileChooser {
 public:
  QStringList choosePrints(QWidget* parent) override;
  QString chooseQuote(QWidget* parent) override;
  QString chooseFile(QWidget* parent, const QString& title, const QString& filter) override;
};

// A chosen or dropped file read as what it is opened as: refused unread
// when it is no plain file or larger than its kind may be, without bytes
// when it cannot be read.
InFile readChosenFile(const QString& path, ui::OpenedAs kind);

struct RootServices {
  store::StoreHub* hub = nullptr;
  PrintSession* session = nullptr;
  model::SettingsStore* settings = nullptr;
  tooling::MaterialTable* materials = nullptr;
  ui::HostBridge* host = nullptr;
  FileChooser* chooser = nullptr;
  // Milliseconds since 1970 in UTC, for the terms record.
  std::function<std::int64_t()> nowUtcMs;
  bool showTitleBar = true;
};

class RootView : public QWidget {
  Q_OBJECT
 public:
  explicit RootView(RootServices services, QWidget* parent = nullptr);
  ~RootView() override;

  // Puts a view in its place; the place's earlier view is deleted. An
  // overlay place's view goes with the root, though the window holds it.
  void setView(Place place, QWidget* view);
  QWidget* view(Place place) const;
  // The widget a place's view sits in (the root for an overlay place). A
  // view made as its child from the start is not restyled when it is put in
  // its place.
  QWidget* placeWidget(Place place) const;

  // The file operations of the toolbar and the canvas.
  void choosePrints();
  void chooseQuote();
  void saveQuote();

  bool termsShown() const;
  PagePicture* pagePicture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Opens the quote file at `path`: read beside the window when large.
  void openQuoteAt(const QString& path);
  // Ctrl+S, from anywhere in the window: a rule of the window's manners.
  bool saveKey(QObject* watched, QEvent* event);
  void refreshStore();
  void refreshSession();
  void applyZoom(double zoom);
  void placeOverCanvas();
  void startGates();
  bool overlayOpen() const;
  // The choice, terms or welcome dialog is waiting for its answer.
  bool questionOpen() const;

  RootServices s_;
  std::size_t sessionToken_ = 0;
  std::array<QWidget*, kPlaceCount> places_{};
  std::array<QPointer<QWidget>, kPlaceCount> views_{};

  QWidget* top_ = nullptr;
  Toolbar* toolbar_ = nullptr;
  PartTabs* tabs_ = nullptr;
  MessageBar* error_ = nullptr;
  MessageBar* notice_ = nullptr;
  ui::SplitterHandle* leftSplit_ = nullptr;
  ui::SplitterHandle* rightSplit_ = nullptr;
  ui::SplitterHandle* tableSplit_ = nullptr;
  QWidget* canvasArea_ = nullptr;
  QLabel* badge_ = nullptr;
  // Holds the rule that gives Escape to the quote file being read, while
  // one is.
  QPointer<QObject> readingKeys_;
  QWidget* bottom_ = nullptr;
  QBoxLayout* tabRow_ = nullptr;
  QPushButton* opsTab_ = nullptr;
  QPushButton* quoteTab_ = nullptr;
  QStackedWidget* tables_ = nullptr;
  PagePicture* picture_ = nullptr;

  QPointer<ChoiceDialog> choice_;
  QPointer<TermsDialog> terms_;
  QPointer<WelcomeDialog> welcome_;
  bool termsAccepted_ = true;
  bool firstRun_ = false;
  bool started_ = false;
  std::uint64_t replacementsSeen_ = 0;
  double zoom_ = 0;
};

}  // namespace quorrel::frame
