#pragma once
// The first bar of the top block: file commands, the two plain modes, sight
// lines, undo and redo, clearing traces, the library, the panel switches,
// the size of the bars and the units. It wraps onto a second line when the
// window is narrow. Every control reads the store and calls one action.

#include <QFrame>
#include <QIcon>
#include <functional>
#include <map>
#include <vector>

#include "app/store/store_hub.h"
#include "app/ui/scaled_panel.h"

class QPushButton;

namespace quorrel::frame {

enum class ToolbarIcon { New, Open, Save, Print, Measure };
// A 16 x 16 line icon in `color`, `px` pixels square.
QIcon toolbarIcon(ToolbarIcon icon, const QColor& color, int px);

struct ToolbarActions {
  std::function<void()> onNew;
  std::function<void()> onOpenQuote;
  std::function<void()> onSaveQuote;
  std::function<void()> onOpenPrint;
};

class Toolbar : public ui::Scaled<QFrame> {
  Q_OBJECT
 public:
  Toolbar(store::StoreHub& hub, ToolbarActions actions, QWidget* parent = nullptr);
  // Redraws the icons for the bar's text size.
  void setIconPixels(int px);
  void applyScale(const ui::UiScale& scale) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  // Puts the panel switches in the Tab order where they are drawn.
  void chainPanels();
  QPushButton* addButton(const QString& label, const QString& tooltip, std::function<void()> action,
                         std::optional<ToolbarIcon> icon = std::nullopt);

  store::StoreHub& hub_;
  ToolbarActions actions_;
  std::map<QPushButton*, ToolbarIcon> icons_;
  QWidget* target_ = this;  // where addButton puts the next button
  std::vector<QFrame*> rules_;
  std::vector<QWidget*> groups_;
  std::vector<QPushButton*> buttons_;  // in the order they are drawn
  QPushButton* select_ = nullptr;
  QPushButton* measure_ = nullptr;
  QPushButton* sight_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* panels_[3] = {};
  QPushButton* smaller_ = nullptr;
  QPushButton* larger_ = nullptr;
  QPushButton* inch_ = nullptr;
  QPushButton* metric_ = nullptr;
};

}  // namespace quorrel::frame
