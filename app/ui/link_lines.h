#pragma once
// A column of text lines, each plain (wrapped to the width) or a link button.
// A long list makes the widgets of the lines in view only, and a few on
// either side: a check list of thousands of lines makes a screenful, and the
// lines that come into view as the views around it scroll are made then.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace quorrel::ui {

struct TextLine {
  QString text;
  bool link = false;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

class LinkLines : public QWidget {
  Q_OBJECT

 public:
  // `spacing`: the room between two lines; `linkTip`: the tooltip of every
  // link.
  explicit LinkLines(int spacing, const QString& linkTip, QWidget* parent = nullptr);

  // Lines that stay the same keep their widgets.
  void setLines(std::vector<TextLine> lines);
  // Lines made late take their Tab places where they are drawn among the
  // widgets under `root` (else after one another only).
  void setTabRoot(QWidget* root) { tabRoot_ = root; }
  const std::vector<TextLine>& lines() const { return lines_; }
  // The widget of a line while it is made, else null.
  QWidget* lineWidget(int index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void linkClicked(int index);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Measure {
    int width = -1;
    std::vector<int> tops;
    std::vector<int> heights;
    int total = 0;
  };
  const Measure& measured(int width) const;
  int widestLink() const;
  void forget();
  QRect shownRect() const;
  void placeLines();
  void place();
  QWidget* makeLine(int index);
  void watchAncestors();

  int spacing_;
  QString linkTip_;
  std::vector<TextLine> lines_;
  std::vector<QWidget*> made_;
  // The last two widths asked for: a layout asks for one width, then gives
  // the widget another.
  mutable Measure measures_[2];
  mutable int nextMeasure_ = 0;
  mutable int linkHeight_ = -1;
  mutable int widestLink_ = -1;  // -1: not measured since the lines or the font changed
  // Measure the lines without being shown.
  QLabel* textProbe_;
  QPushButton* linkProbe_;
  std::vector<QPointer<QWidget>> watched_;
  QPointer<QWidget> tabRoot_;
  bool placing_ = false;
};

}  // namespace quorrel::ui
