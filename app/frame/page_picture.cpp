/*
 * Paints the session's rendered page, fitted and centred, and shows a button while there is no
 * print. Session notifications switch the button and ask for a repaint; painting keeps a scaled
 * copy, while capture() makes its JPEG from the full canvas, so the widget's size does not affect
 * it.
 */
#include "app/frame/page_picture.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/print/pdf/print_reader.h"
#include "app/ui/buttons.h"
#include "app/ui/theme.h"

namespace quorrel::frame {

PagePicture::PagePicture(PrintSession& session, std::function<void()> openPrint, QWidget* parent)
    : QWidget(parent), session_(session) {
  setObjectName("pagePicture");
  setAccessibleName("Print");
  auto* col = new QVBoxLayout(this);
  col->addStretch(1);
  open_ = new ui::PrimaryButton("Open a print to start", this);
  open_->setAccessibleName("Open a print to start");
  col->addWidget(open_, 0, Qt::AlignCenter);
  col->addStretch(1);
  connect(open_, &QPushButton::clicked, this, [openPrint] {
    if (openPrint) openPrint();
  });
  token_ = session_.subscribe([this] {
    open_->setVisible(!session_.printShowing() && !session_.rendered());
    update();
  });
}

// The listener holds this widget, so it must go before the widget does. The session has to outlive
// the widget.
PagePicture::~PagePicture() { session_.unsubscribe(token_); }

void PagePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ui::color(ui::Token::Plate).darker(104));
  const auto& page = session_.rendered();
  if (!page || page->canvas.isNull()) return;
  // Leaves 12 px on each side: in an area of 824 by 624 a 1600 by 1200 page becomes 800 by 600 at
  // (12, 12).
  const QSize fit = page->canvas.size().scaled(size() - QSize(24, 24), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
  // Scaled once per size with area averaging: a plain bilinear draw drops
  // the thin lines of a print.
  if (shownFor_ != page.get() || shown_.size() != fit) {
    // The ratio is already in fit. Scaling to exactly that size keeps the size check above true on
    // the next paint.
    shown_ = page->canvas.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shownFor_ = page.get();
  }
  p.fillRect(target.translated(2, 2), QColor(0, 0, 0, 40));
  p.drawImage(target.topLeft(), shown_);
  p.setPen(ui::color(ui::Token::Rule));
  // A one pixel outline reaches one pixel past the rectangle's width and height, hence the -1.
  p.drawRect(target.adjusted(0, 0, -1, -1));
}

std::optional<records::PrintImage> PagePicture::capture() const {
  const auto& page = session_.rendered();
  if (!page || page->canvas.isNull()) return std::nullopt;
  // A 2200 by 1700 canvas becomes 1650 by 1275, and those scaled sizes are the ones recorded.
  const QImage img = page->canvas.scaled(1650, 1650, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB888);
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "JPEG", 85) || jpeg.isEmpty()) return std::nullopt;
  records::PrintImage out;
  out.jpeg = std::make_shared<const std::vector<std::uint8_t>>(jpeg.begin(), jpeg.end());
  out.width = img.width();
  out.height = img.height();
  return out;
}

}  // namespace quorrel::frame
