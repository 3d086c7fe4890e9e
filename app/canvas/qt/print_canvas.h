#pragma once
// PrintCanvas: the middle area of the window, the rendered print in a
// zoomable, pannable view with every click tool on top of it. Events are
// handed to the CanvasController; this widget paints its scene and keeps
// the child boxes (status column, badge, dialogs and forms) in step. This
// file's .cpp holds the painting, the events and the boxes' shared order;
// each box is made and refreshed in print_canvas_<form>.cpp (status, scale,
// suggestion, stock, trace, holes, text, lathe, typed_size), from the
// pieces in print_canvas_kit.h.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/scene.h"
#include "app/canvas/qt/scene_painter.h"
#include "app/print/pdf/print_reader.h"
#include "app/records/records.h"

class QLabel;
class QPainter;
class QLineEdit;
class QFrame;
class QPushButton;
class QComboBox;
class QCheckBox;
class QVBoxLayout;

namespace quorrel::quote {
class PrintCapture;
}
namespace quorrel::ui {
class DragToMove;
}

namespace quorrel::canvas {

class TypedSizeBox;
struct CaptureShot;

class PrintCanvas : public QWidget, private CanvasUi {
  Q_OBJECT
 public:
  explicit PrintCanvas(ProjectStore& store, QWidget* parent = nullptr);
  ~PrintCanvas() override;

  // The rendered page to show, or none for the empty state. A page that is
  // not `current` is the last one drawn, kept in sight while the current one
  // is drawn (or failed to draw): it is shown as it was, and the tools,
  // which work on the current page, wait.
  // `printOpen`: a print is open (or opening) though no page of it is in
  // sight, as while its page draws or after it failed: no invitation to
  // open one shows over it.
  void setPage(std::shared_ptr<const print::PageRender> page, bool current = true, bool printOpen = false);
  // What "Open print" on the empty state does.
  void setOnOpen(std::function<void()> onOpen) { onOpen_ = std::move(onOpen); }

  // The whole page with everything drawn on it, at 1100 logical pixels on
  // its longer side and a pixel ratio of 1.5; a null image without a page.
  // The view is not touched.
  QImage captureImage();
  // The capture over white as a JPEG, for the quote.
  std::optional<records::PrintImage> capturePrintImage();
  // The same, taken now and painted by the function given, on any thread;
  // null without a page.
  std::function<std::optional<records::PrintImage>()> preparePrintImage();
  // Offers both to the quote while this view lives.
  void bindCapture(quote::PrintCapture* holder);

  CanvasController& controller() { return *controller_; }
  // The length a field of a form over the print edits, while its form is
  // open; null for any other box.
  const FormLength* lengthOf(const QLineEdit* field) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed() override;
  void copyText(const std::string& text) override;
  std::array<QWidget*, 16> boxes() const;
  void adopt(QWidget* box);
  // Each box's refresh makes it when it first shows, then brings it up to
  // date; refreshChildren runs them all.
  void refreshChildren();
  void placeColumn();
  // A form over the print kept whole inside it, however the print's size
  // changes; the user's shift of it is kept.
  void keepInside(ui::DragToMove* box);
  FocusKind focusKind() const;
  // The print's rule among the window's key rules.
  bool windowKey(QObject* watched, QEvent* event);
  void paintFocus(QPainter& p);
  bool keepsFocus(QWidget* w) const;
  // A length field of a form over the print, bound to its field in the
  // controller: typing edits it there, and the check of stored values
  // compares what it shows with the length kept there. `what` names it.
  void bindLength(QLineEdit* e, CanvasController::LengthForm form, std::size_t field, const char* what);
  // Shows the field's text as the controller keeps it (after a units
  // switch, the length in the new unit).
  void showLength(QLineEdit* e, CanvasController::LengthForm form, std::size_t field);
  // Marks a two-size form's fields while either is not a length above 0,
  // and says why it cannot apply them.
  void markSizes(QLineEdit* a, QLineEdit* b, QLabel* problem, CanvasController::LengthForm form);
  // The label of the length unit beside a field, following the display
  // units; returns it.
  QLabel* unitLabel(QLabel* label);
  void showUnit(QLabel* label);
  // What the capture shows now; null without a page.
  std::shared_ptr<CaptureShot> takeCapture();

  // print_canvas_status.cpp
  void makeInstruction();
  void makeMessage();
  void makeBadge();
  void makeMeasured();
  void makeEmptyState();
  void refreshStatus();
  void refreshBadge();
  void refreshMeasured();
  void refreshEmptyState();
  // print_canvas_scale.cpp
  void makeMethodGroup();
  void makeScaleDialog();
  void refreshMethodGroup();
  void refreshScaleDialog();
  // The scale dialog's button, tooltip and problem for the text in its field.
  void showScaleEntry();
  // print_canvas_suggestion.cpp
  void makeSuggestion();
  void refreshSuggestion();
  // print_canvas_stock.cpp
  void makeSizeForm();
  void makeDimDialog();
  void refreshStockForms();
  // The open dimension dialog's fields, unit and Apply as they stand.
  void showStockRequest();
  // print_canvas_trace.cpp
  void makeProfileBar();
  void refreshProfileBar();
  // print_canvas_holes.cpp
  void makeHoleGroup();
  void makeDepthForm();
  void refreshHoleGroup();
  void refreshDepthForm();
  // print_canvas_text.cpp
  void makeTextMenu();
  void refreshTextMenu();
  // print_canvas_lathe.cpp
  void makeBarForm();
  void refreshBarForm();
  // print_canvas_typed_size.cpp
  void makeTypedBox();
  void refreshTypedBox();

  ProjectStore& store_;
  std::unique_ptr<CanvasController> controller_;
  SceneBuilder builder_;
  PageImage pageImage_;
  SceneCache sceneCache_;
  std::shared_ptr<const print::PageRender> render_;
  std::shared_ptr<const CanvasPage> shownPage_;
  bool current_ = false;
  bool printOpen_ = false;
  std::function<void()> onOpen_;
  quote::PrintCapture* capture_ = nullptr;
  QTimer messageTimer_;
  // Runs while wheel steps come in; the layers are drawn afresh when it ends.
  QTimer zoomSettle_;
  bool refreshing_ = false;
  // The keyboard gave the print its focus: its focus mark shows.
  bool keyboardIn_ = false;
  // The length fields of the forms, and the field each edits (a field
  // leaves before it is deleted).
  std::map<const QLineEdit*, std::pair<CanvasController::LengthForm, std::size_t>> lengths_;

  // The boxes over the print, each made by the refresh that first shows it.
  // Status column.
  QLabel* instruction_ = nullptr;
  QLabel* message_ = nullptr;
  QFrame* methodGroup_ = nullptr;
  QPushButton* twoPoints_ = nullptr;
  QPushButton* aCircle_ = nullptr;
  // The profile toolbar and the hole picking group.
  QFrame* profileBar_ = nullptr;
  QPushButton* followBtn_ = nullptr;
  QPushButton* lineBtn_ = nullptr;
  QPushButton* arcBtn_ = nullptr;
  QWidget* cutterRow_ = nullptr;
  QPushButton* sideAuto_ = nullptr;
  QPushButton* sideOut_ = nullptr;
  QPushButton* sideIn_ = nullptr;
  QPushButton* undoRun_ = nullptr;
  QPushButton* finishRun_ = nullptr;
  QPushButton* doneTrace_ = nullptr;
  QFrame* holeGroup_ = nullptr;
  QPushButton* allSize_ = nullptr;
  QPushButton* oneAtATime_ = nullptr;
  QPushButton* donePicking_ = nullptr;
  TypedSizeBox* typedBox_ = nullptr;
  // Badge, measured box and empty state.
  QFrame* badge_ = nullptr;
  QLabel* badgeText_ = nullptr;
  QLabel* measured_ = nullptr;
  QFrame* empty_ = nullptr;
  QLabel* emptyHeading_ = nullptr;
  QLabel* emptyText_ = nullptr;
  // Text menu.
  QFrame* textMenu_ = nullptr;
  QLabel* textMenuText_ = nullptr;
  // Scale dialog.
  ui::DragToMove* scaleDialog_ = nullptr;
  QLabel* scaleText_ = nullptr;
  QLabel* scaleNote_ = nullptr;
  QLabel* scaleFieldLabel_ = nullptr;
  QLineEdit* scaleValue_ = nullptr;
  QLabel* scaleUnit_ = nullptr;
  QLabel* scaleProblem_ = nullptr;
  QPushButton* scaleSet_ = nullptr;
  bool scaleDialogShown_ = false;
  // Suggestion box.
  ui::DragToMove* suggestion_ = nullptr;
  QLabel* suggestionTitle_ = nullptr;
  QLabel* suggestionText_ = nullptr;
  QLabel* suggestionWarn_ = nullptr;
  QPushButton* suggestionYes_ = nullptr;
  QPushButton* suggestionNo_ = nullptr;
  // Stock size form.
  ui::DragToMove* sizeForm_ = nullptr;
  QLineEdit* sizeLength_ = nullptr;
  QLineEdit* sizeWidth_ = nullptr;
  QLabel* sizeUnit_ = nullptr;
  QLabel* sizeProblem_ = nullptr;
  std::optional<std::string> sizeFormFor_;
  // The bar stock form of a lathe setup.
  ui::DragToMove* barForm_ = nullptr;
  QLineEdit* barDiameter_ = nullptr;
  QLineEdit* barLength_ = nullptr;
  QLabel* barUnit_ = nullptr;
  QLabel* barProblem_ = nullptr;
  bool barFormOpen_ = false;
  // The depth question.
  ui::DragToMove* depthForm_ = nullptr;
  QLabel* depthTitle_ = nullptr;
  QLineEdit* depthValue_ = nullptr;
  QLabel* depthUnit_ = nullptr;
  QLabel* depthHint_ = nullptr;
  std::optional<std::string> depthFormFor_;
  // Stock dimension dialog.
  ui::DragToMove* dimDialog_ = nullptr;
  QLabel* dimTitle_ = nullptr;
  QLabel* dimText_ = nullptr;
  QComboBox* dimAxis_ = nullptr;
  QLineEdit* dimDistance_ = nullptr;
  QLabel* dimDistanceUnit_ = nullptr;
  QCheckBox* dimOtherSide_ = nullptr;
  QFrame* dimDistanceBox_ = nullptr;
  QVBoxLayout* dimSizeBox_ = nullptr;
  std::vector<QLineEdit*> dimSizes_;
  std::vector<QLabel*> dimSizeUnits_;
  QLabel* dimProblem_ = nullptr;
  QPushButton* dimApply_ = nullptr;
  std::optional<std::string> dimFor_;
};

}  // namespace quorrel::canvas
