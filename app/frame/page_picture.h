#pragma once
// The canvas place until the print canvas exists: the rendered page as a
// plain picture fitted to the area, or an invitation to open a print.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/frame/print_session.h"

class QPushButton;

namespace quorrel::frame {

class PagePicture : public QWidget {
  Q_OBJECT
 public:
  PagePicture(PrintSession& session, std::function<void()> openPrint, QWidget* parent = nullptr);
  ~PagePicture() override;

  // The page as shown, as JPEG at 1650 px on its longer side; nothing
  // without a rendered page.
  std::optional<records::PrintImage> capture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PrintSession& session_;
  std::size_t token_ = 0;
  QPushButton* open_;
  QImage shown_;
  const void* shownFor_ = nullptr;
};

}  // namespace quorrel::frame
