#pragma once
// The Operations section's list of setups with their layers, and the Setup
// section's material and machine editor.

#include <QFrame>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/setup/setup_list_vm.h"
#include "app/store/store_hub.h"
#include "app/ui/disclosure.h"
#include "app/ui/keyed_list.h"
#include "app/ui/span.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorrel::ui {
class ElidedLabel;
class NumberField;
class RichLine;
class SelectField;
class TextField;
}  // namespace quorrel::ui

namespace quorrel::panels::setup {

class LayerRow;
class RowsStandIn;

// The closed-at-first machine block, whose summary line wraps.
class MachineDisclosure : public ui::FoldingBlock {
  Q_OBJECT
 public:
  explicit MachineDisclosure(QWidget* parent = nullptr);
  void setSpans(const ui::Spans& spans);
  ui::RichLine* line() const { return line_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::RichLine* line_;
};

// One setup: its name, Hide/Show and Delete, the machine name, the layer
// rows and "Add tool layer".
class SetupCard : public QFrame {
  Q_OBJECT
 public:
  SetupCard(store::StoreHub& hub, std::string id, QWidget* parent = nullptr);
  void showView(const SetupCardView& view);
  QLineEdit* nameBox() const { return name_; }

 private:
  store::StoreHub& hub_;
  std::string id_;
  QLineEdit* name_;
  QPushButton* hide_;
  QPushButton* delete_;
  ui::ElidedLabel* machine_;
  // The layer rows of a long setup are made as they come into view, so a
  // quote of thousands of layers makes only the rows the user scrolls to;
  // until then a stand-in of about their height holds their place.
  void showRows();
  QVBoxLayout* rowsLayout_;
  RowsStandIn* standIn_;
  std::unique_ptr<ui::KeyedList<std::string, LayerRow>> rows_;
  std::vector<LayerRowView> rowViews_;
  std::size_t rowsWanted_ = 0;
};

class SetupList : public QWidget {
  Q_OBJECT
 public:
  explicit SetupList(store::StoreHub& hub, QWidget* parent = nullptr);

 private:
  void refresh();

  store::StoreHub& hub_;
  QVBoxLayout* cardsLayout_;
  std::unique_ptr<ui::KeyedList<std::string, SetupCard>> cards_;
  // What each card was last shown from, by setup id.
  struct CardKey {
    records::Ref<records::Setup> setup;
    int firstNumber = 0;
    std::string activeId;  // the active layer, when it is in this setup
    bool canDelete = false;
    friend bool operator==(const CardKey&, const CardKey&) = default;
  };
  std::map<std::string, CardKey> shown_;
};

class MaterialMachinePanel : public QWidget {
  Q_OBJECT
 public:
  explicit MaterialMachinePanel(store::StoreHub& hub, QWidget* parent = nullptr);
  MachineDisclosure* machineBlock() const { return machine_; }

 private:
  void refresh(const MaterialMachineView& view);

  store::StoreHub& hub_;
  store::MachineList builtins_;
  ui::SelectField* material_;
  MachineDisclosure* machine_;
  ui::SelectField* picker_;
  ui::TextField* name_;
  std::vector<ui::NumberField*> fields_;
  QPushButton* save_;
  QPushButton* remove_;
};

}  // namespace quorrel::panels::setup
