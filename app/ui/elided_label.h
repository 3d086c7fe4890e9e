#pragma once
// One line of plain text cut with "…" to the width it is given (a QLabel
// never elides). The whole text is its accessible description and, when cut,
// its tooltip.

#include <QFrame>
#include <QString>

namespace quorrel::ui {

class ElidedLabel : public QFrame {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  // The text as drawn at the current width.
  QString shownText() const;
  void setElideMode(Qt::TextElideMode mode);
  void setAlignment(Qt::Alignment alignment);
  // The width the label asks for at most (0: the text's own width).
  void setMaximumTextWidth(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateTip();

  QString text_;
  Qt::TextElideMode mode_ = Qt::ElideRight;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  int maxTextWidth_ = 0;
};

}  // namespace quorrel::ui
