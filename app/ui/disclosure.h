#pragma once
// Blocks that open and close by the user's click: the small closed-by-default
// explanation, and the section with a bold title and a summary at its right.

#include <QString>
#include <QWidget>
#include <functional>

#include "app/ui/scaled_panel.h"

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace quorrel::ui {

class ElidedLabel;

// A header button that opens and closes the body under it. setOpen() is the
// view's (no signal); `toggled` reports the user's clicks only.
class FoldingBlock : public Scaled<QWidget> {
  Q_OBJECT

 public:
  QVBoxLayout* body() const { return body_; }
  void addWidget(QWidget* child);
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  void setTitle(const QString& title);
  QToolButton* header() const { return header_; }
  // Fills the body the first time the block opens (at once when it is open
  // now): a block that starts closed then costs nothing to build or style
  // until the user wants it.
  void buildOnFirstOpen(std::function<void()> build);
  bool built() const { return !build_; }

  void applyScale(const UiScale& scale) override;

 signals:
  void toggled(bool open);

 protected:
  FoldingBlock(const QString& title, const char* role, bool open, const QString& openGlyph,
               const QString& closedGlyph, QWidget* parent);
  QHBoxLayout* headRow() const { return headRow_; }

 private:
  void showState();

  std::function<void()> build_;
  QString title_;
  QString openGlyph_;
  QString closedGlyph_;
  bool open_;
  QToolButton* header_;
  QHBoxLayout* headRow_;
  QWidget* bodyBox_;
  QVBoxLayout* body_;
};

// A title in 11-px soft ink (ink on hover) over a body that starts closed. A
// view whose block is shown again calls setOpen(false) to start it closed.
class Disclosure : public FoldingBlock {
  Q_OBJECT
 public:
  explicit Disclosure(const QString& label, QWidget* parent = nullptr);
  // A paragraph of the body in 11-px soft ink.
  void addNote(const QString& text);
};

// The explanation block of the panels, titled "How this works" unless told.
class HowThisWorks : public Disclosure {
  Q_OBJECT
 public:
  explicit HowThisWorks(const QString& label = QStringLiteral("How this works"), QWidget* parent = nullptr);
};

// A section whose header ("▼"/"▶" and the bold title) has a summary cut to
// the room at its right.
class CollapsibleSection : public FoldingBlock {
  Q_OBJECT
 public:
  explicit CollapsibleSection(const QString& title, QWidget* parent = nullptr);
  void setSummary(const QString& summary);
  ElidedLabel* summary() const { return summary_; }
  // The summary as an aside that reads on from the title, a blank after it,
  // in small soft ink of normal weight: "Speeds and feeds (set for you)". It
  // gives way first in a narrower panel: cut short, whole on hover.
  void setAside(const QString& aside);

  void applyScale(const UiScale& scale) override;

 private:
  ElidedLabel* summary_;
  bool aside_ = false;
};

}  // namespace quorrel::ui
