/*
 * Shows a finished PDF over the window as a column of page pictures, with a bar to save or close
 * it. showDocument keeps the bytes, opens the dialog and hands a copy to the renderer; the answer
 * comes back through drawn, which fills the column. Flags and the error text hold the state, and
 * refresh turns them into what the bar and the waiting line show. Each new document and each close
 * raises a generation number, which makes an answer to an earlier job void. Saving uses the kept
 * bytes, so it does not depend on the drawing.
 */
#include "app/panels/quote/pdf_preview.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/panels/quote/preview_renderer.h"
#include "app/ui/buttons.h"
#include "app/ui/elided_label.h"
#include "app/ui/readouts.h"
#include "app/ui/theme.h"

namespace quorrel::panels::quote {

namespace {

// Widest a page picture gets, in logical pixels; layoutPictures goes below it when the view has
// less room.
constexpr int kColumnMax = 850;
const char* const kCouldNotDraw = "The preview could not be drawn. The PDF can still be downloaded.";
const char* const kCouldNotSave = "The PDF could not be saved from this page.";

}  // namespace

// Zero gives "0 pages", but refresh hides the label while no page is shown.
std::string pageCountText(int pages) { return pages == 1 ? "1 page" : std::to_string(pages) + " pages"; }

PdfPreview::PdfPreview(QWidget* anyWidgetOfWindow, PreviewRenderer& renderer, ui::HostBridge& host)
    : ui::OverlayDialog(anyWidgetOfWindow), renderer_(renderer), host_(host) {
  setObjectName("pdfPreview");
  setEscapeCloses(true);
  setSheetSize(4000, 0.96, 0.94);
  // This context makes Escape work while the keys are on the dialog or on a child of it, such as
  // the download button.
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  connect(shortcut, &QShortcut::activated, this, &PdfPreview::closePreview);
  connect(this, &ui::OverlayDialog::rejected, this, &PdfPreview::closePreview);

  auto* outer = new QVBoxLayout(sheet());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QFrame(sheet());
  bar->setObjectName("previewBar");
  bar->setStyleSheet(QStringLiteral("#previewBar { background: %1; }").arg(ui::hex(ui::Token::PlateDeep)));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);
  title_ = ui::makeLabel({}, nullptr, bar);
  title_->setStyleSheet("font-weight: bold;");
  name_ = new ui::ElidedLabel({}, bar);
  name_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::InkSoft)));
  count_ = ui::makeLabel({}, nullptr, bar);
  count_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::InkSoft)));
  saved_ = ui::makeLabel(QStringLiteral("Saved"), nullptr, bar);
  saved_->setStyleSheet(QStringLiteral("color: %1;").arg(ui::hex(ui::Token::Stock)));
  error_ = ui::makeLabel({}, nullptr, bar);
  error_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::hex(ui::Token::Warn)));
  download_ = new ui::PrimaryButton(QStringLiteral("Download PDF"), bar);
  download_->setAccessibleName("Download PDF");
  close_ = new ui::PlainButton(QStringLiteral("Close"), bar);
  close_->setAccessibleName("Close");
  row->addWidget(title_);
  row->addWidget(name_, 1);
  row->addWidget(count_);
  row->addWidget(saved_);
  row->addWidget(error_);
  row->addWidget(download_);
  row->addWidget(close_);
  outer->addWidget(bar);

  scroll_ = new QScrollArea(sheet());
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, #previewPages { background: #4a4f55; }"));
  auto* pages = new QWidget;
  pages->setObjectName("previewPages");
  column_ = new QVBoxLayout(pages);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(16);
  // Without the top alignment a short document's pages would be spread over the height of the
  // view.
  column_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  waiting_ = ui::makeLabel(QStringLiteral("Drawing the preview..."), nullptr, pages);
  waiting_->setStyleSheet("color: white;");
  waiting_->setAlignment(Qt::AlignCenter);
  column_->addWidget(waiting_);
  scroll_->setWidget(pages);
  outer->addWidget(scroll_, 1);

  connect(download_, &QPushButton::clicked, this, &PdfPreview::download);
  connect(close_, &QPushButton::clicked, this, &PdfPreview::closePreview);
  setInitialFocus(download_);
  refresh();
}

// A job still running holds a callback into this dialog, so it is cancelled before the dialog
// goes.
PdfPreview::~PdfPreview() {
  if (job_) renderer_.cancel(*job_);
}

void PdfPreview::showDocument(const QString& title, const QString& filename, print::Blob bytes) {
  if (job_) renderer_.cancel(*job_);
  job_.reset();
  // The callback carries this number. If document 1 started as generation 1 and a second call made
  // it 2, an answer still carrying 1 is dropped.
  const quint64 generation = ++generation_;
  setAccessibleName(title + " preview");
  title_->setText(title);
  filename_ = filename;
  name_->setText(filename);
  bytes_ = std::move(bytes);
  // The saved mark, the error and the failure flag belong to the document before, so they go
  // before the first refresh for the new one.
  saved_flag_ = false;
  errorText_.clear();
  drawFailed_ = false;
  clearPages();
  drawing_ = true;
  refresh();
  if (!isOpen()) open();
  // The engine reads its own copy, so the bytes to save stay as they are.
  auto copy = bytes_ ? std::make_shared<const std::vector<std::uint8_t>>(*bytes_) : print::Blob();
  QPointer<PdfPreview> self(this);
  // Two guards: the QPointer covers a dialog deleted meanwhile, the generation one that was closed
  // or given another document.
  job_ = renderer_.start(copy, [self, generation](PreviewPages result) {
    if (!self || self->generation_ != generation) return;
    self->drawn(generation, std::move(result.pages), result.error);
  });
}

void PdfPreview::closePreview() {
  // Raised before anything else, so an answer already on its way no longer matches.
  ++generation_;
  if (job_) renderer_.cancel(*job_);
  job_.reset();
  drawing_ = false;
  if (isOpen()) close();
  clearPages();
  if (onClose_) onClose_();
}

// The generation is checked by the callback before it calls this. No pages counts as a failure
// just as an error does; the renderer's own error text is not shown, refresh puts a fixed sentence
// in its place.
void PdfPreview::drawn(quint64, std::vector<QImage> pages, const QString& error) {
  job_.reset();
  drawing_ = false;
  if (!error.isEmpty() || pages.empty()) {
    drawFailed_ = true;
  } else {
    // The images are kept at the size they were drawn, so a resize scales from them and not from
    // an already scaled picture.
    images_ = std::move(pages);
    for (std::size_t i = 0; i < images_.size(); ++i) {
      auto* picture = new QLabel;
      picture->setAccessibleName(QStringLiteral("Page %1").arg(i + 1));
      picture->setStyleSheet("background: white;");
      auto* shadow = new QGraphicsDropShadowEffect(picture);
      shadow->setBlurRadius(12);
      shadow->setOffset(0, 2);
      shadow->setColor(QColor(0, 0, 0, 110));
      picture->setGraphicsEffect(shadow);
      column_->addWidget(picture, 0, Qt::AlignHCenter);
      pictures_.push_back(picture);
    }
    layoutPictures();
  }
  refresh();
}

// Clears the last error before trying again. A declined save shows no error and leaves the saved
// mark as it was.
void PdfPreview::download() {
  errorText_.clear();
  static const std::vector<std::uint8_t> none;
  switch (host_.saveFile(filename_.toStdString(), bytes_ ? *bytes_ : none)) {
    case ui::SaveResult::Saved:
      saved_flag_ = true;
      break;
    case ui::SaveResult::Failed: {
      const std::string why = ui::saveFailureText(host_.lastSaveFailure());
      errorText_ =
          QString::fromUtf8(kCouldNotSave) + (why.empty() ? QString() : " " + QString::fromStdString(why));
      break;
    }
    case ui::SaveResult::Declined:
      break;
  }
  refresh();
}

// Pictures and images are emptied together because layoutPictures pairs them by index. The waiting
// label stays in the column.
void PdfPreview::clearPages() {
  for (QLabel* p : pictures_) {
    column_->removeWidget(p);
    delete p;
  }
  pictures_.clear();
  images_.clear();
}

void PdfPreview::layoutPictures() {
  // 32 is the column's left and right margin of 16 each. The scroll bar's width is taken off even
  // while it is hidden, so its coming does not change the page width. With a viewport of 700 and a
  // bar of 16 the pages are 652 wide; with 1200 the room is 1152 and the limit of 850 holds.
  const int room = scroll_->viewport()->width() - 32 - scroll_->verticalScrollBar()->sizeHint().width();
  const int width = std::max(100, std::min(kColumnMax, room));
  for (std::size_t i = 0; i < pictures_.size() && i < images_.size(); ++i) {
    const QImage& image = images_[i];
    // A page without an image keeps its empty label, so the later pages stay at their own index.
    if (image.isNull()) continue;
    // Scaled to device pixels and then marked with the ratio: 652 wide at a ratio of 1.5 makes 978
    // image pixels, shown at 652.
    const qreal dpr = devicePixelRatioF();
    QPixmap pm =
        QPixmap::fromImage(image.scaledToWidth(static_cast<int>(width * dpr), Qt::SmoothTransformation));
    pm.setDevicePixelRatio(dpr);
    pictures_[i]->setPixmap(pm);
    pictures_[i]->setFixedSize(pm.deviceIndependentSize().toSize());
  }
}

void PdfPreview::refresh() {
  const bool drawnOk = !pictures_.empty();
  count_->setText(QString::fromStdString(pageCountText(shownPages())));
  count_->setVisible(drawnOk);
  saved_->setVisible(saved_flag_);
  error_->setText(errorText_);
  error_->setVisible(!errorText_.isEmpty());
  waiting_->setText(drawFailed_ ? QString::fromUtf8(kCouldNotDraw)
                                : QStringLiteral("Drawing the preview..."));
  // One label serves for progress and for failure, and gives way as soon as there are pictures.
  waiting_->setVisible((drawing_ || drawFailed_) && !drawnOk);
}

void PdfPreview::resizeEvent(QResizeEvent* event) {
  ui::OverlayDialog::resizeEvent(event);
  layoutPictures();
}

}  // namespace quorrel::panels::quote
