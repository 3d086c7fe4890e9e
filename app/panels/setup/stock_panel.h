#pragma once
// The mill stock tools and the panel that sizes, offsets, turns, mirrors and
// deletes the selected stock shape.

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app/panels/setup/panel_support.h"
#include "app/panels/setup/stock_panel_vm.h"
#include "app/store/store_hub.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorrel::ui {
class NumberField;
class NoteLabel;
}  // namespace quorrel::ui

namespace quorrel::panels::setup {

class StockToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit StockToolbar(store::StoreHub& hub, QWidget* parent = nullptr);
  // The window's DXF imports; until given, the toolbar's own read each
  // file at once.
  void setDxfImports(ui::DxfImports* imports) { imports_ = imports ? imports : own_.get(); }
  // Starts the import of a chosen file (what a choice in the chooser does).
  void importFile(ui::DxfFile file);

 private:
  store::StoreHub& hub_;
  std::array<QPushButton*, 7> tools_{};
  QPushButton* import_;
  std::unique_ptr<ui::DxfImports> own_;
  ui::DxfImports* imports_ = nullptr;
};

class StockSketchPanel : public QWidget {
  Q_OBJECT
 public:
  explicit StockSketchPanel(store::StoreHub& hub, QWidget* parent = nullptr);
  // Back to the opening offset, for a reopened section or a new mill setup.
  void resetOffset();

 private:
  void refresh();

  store::StoreHub& hub_;
  StockPanelView view_;
  std::optional<double> offset_;
  QLabel* readout_;
  ui::NoteLabel* readoutNote_;
  QWidget* editor_;
  QLabel* heading_;
  ui::NoteLabel* groupNote_;
  std::vector<ui::NumberField*> sizes_;  // one per stockSizeFields entry
  QWidget* offsetBox_;
  ui::NumberField* offsetField_;
  ui::NoteLabel* offsetNote_;
  QPushButton* offsetCopy_;
  QPushButton* rotate_;
  QPushButton* mirror_;
  QPushButton* delete_;
  ui::NoteLabel* hint_;
};

}  // namespace quorrel::panels::setup
