#pragma once
// The document preview: every page of a new quote PDF drawn one under
// another, with "Download PDF" through the host's save dialog and Close.

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/print/pdf/pdf_reader.h"
#include "app/ui/host_bridge.h"
#include "app/ui/overlay.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorrel::ui {
class ElidedLabel;
}

namespace quorrel::panels::quote {

class PreviewRenderer;

// "1 page" or "<n> pages".
std::string pageCountText(int pages);

class PdfPreview : public ui::OverlayDialog {
  Q_OBJECT

 public:
  PdfPreview(QWidget* anyWidgetOfWindow, PreviewRenderer& renderer, ui::HostBridge& host);
  ~PdfPreview() override;

  // Shows a new document; a drawing still under way for the old one is
  // dropped unseen.
  void showDocument(const QString& title, const QString& filename, print::Blob bytes);
  // Closes the preview; a drawing under way never shows.
  void closePreview();
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  QString filename() const { return filename_; }
  int shownPages() const { return static_cast<int>(pictures_.size()); }
  QLabel* pageCount() const { return count_; }
  QLabel* savedLabel() const { return saved_; }
  QLabel* statusText() const { return waiting_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* downloadButton() const { return download_; }
  const std::vector<QLabel*>& pictures() const { return pictures_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void drawn(quint64 generation, std::vector<QImage> pages, const QString& error);
  void download();
  void clearPages();
  void layoutPictures();
  void refresh();

  PreviewRenderer& renderer_;
  ui::HostBridge& host_;
  std::function<void()> onClose_;
  QString filename_;
  print::Blob bytes_;
  quint64 generation_ = 0;
  std::optional<quint64> job_;
  std::vector<QImage> images_;
  bool drawing_ = false;
  bool drawFailed_ = false;
  bool saved_flag_ = false;
  QString errorText_;

  QLabel* title_;
  ui::ElidedLabel* name_;
  QLabel* count_;
  QLabel* saved_;
  QLabel* error_;
  QPushButton* download_;
  QPushButton* close_;
  QScrollArea* scroll_;
  QLabel* waiting_;
  QVBoxLayout* column_;
  std::vector<QLabel*> pictures_;
};

}  // namespace quorrel::panels::quote
