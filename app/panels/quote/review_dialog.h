#pragma once
// The review: every part on the quote with its material, setups and
// operations, editable where a value can be off, and the tick that confirms
// the times. Once ticked it shows the short prices and the document buttons.
// It opens and closes with the store's review flag.

#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "app/panels/quote/review_vm.h"
#include "app/quote/quote_data.h"
#include "app/ui/overlay.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quorrel::model {
class SettingsStore;
}  // namespace quorrel::model
namespace quorrel::store {
class StoreHub;
}  // namespace quorrel::store
namespace quorrel::quote {
class QuoteQueries;
}
namespace quorrel::tooling {
class MaterialTable;
}
namespace quorrel::ui {
class ElidedLabel;
}

namespace quorrel::panels::quote {

class ReviewPartSection;
class ReviewPriceBlock;
struct ReviewLive;

class ReviewDialog : public ui::OverlayDialog {
  Q_OBJECT

 public:
  ReviewDialog(QWidget* anyWidgetOfWindow, store::StoreHub& hub, model::SettingsStore& settings,
               const tooling::MaterialTable& materials, quorrel::quote::QuoteQueries& queries);
  ~ReviewDialog() override;

  QCheckBox* tick() const { return tick_; }
  QLabel* tickNote() const { return tickNote_; }

 private:
  void follow();
  // `fromStore`: after a store change, which may have changed values under
  // a focused cell.
  void refresh(bool fromStore);
  void edit(const std::string& partId, const ReviewEdit& e);
  quorrel::quote::QuoteContext contextNow() const;
  // How a part's widgets read it anew from the store.
  ReviewLive liveOf(const std::string& partId);

  store::StoreHub& hub_;
  model::SettingsStore& settings_;
  const tooling::MaterialTable& materials_;
  quorrel::quote::QuoteQueries& queries_;

  ui::ElidedLabel* header_;
  QScrollArea* scroll_ = nullptr;
  QLabel* warning_;
  QVBoxLayout* sections_;
  std::map<std::string, QPointer<ReviewPartSection>> sectionById_;
  std::vector<std::string> sectionOrder_;
  QWidget* tickFrame_;
  QCheckBox* tick_;
  QLabel* tickNote_;
  QWidget* prices_;
  QVBoxLayout* priceBlocks_;
  std::map<std::string, QPointer<ReviewPriceBlock>> priceById_;
  std::vector<std::string> priceOrder_;
  bool refreshing_ = false;
  // Parts came or went while a cell was being typed in.
  bool pending_ = false;
  // The cell whose keystroke is being stored, while it is.
  QPointer<QWidget> typing_;
};

}  // namespace quorrel::panels::quote
