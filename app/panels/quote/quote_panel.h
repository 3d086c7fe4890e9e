#pragma once
// The bottom "Quote" tab: the needs bar over the setups' rates, the price
// inputs, the printed-quote fields, the check list and, once the review is
// confirmed, the prices by lot and the document buttons. It stays built
// while hidden so it can answer document requests.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/panels/quote/quote_panel_vm.h"
#include "app/quote/checks.h"
#include "app/store/store_state.h"
#include "app/ui/scaled_panel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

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
class FlowLayout;
class HostBridge;
class LinkLines;
class LooseNumberEdit;
class RefusalNote;
class RichLine;
}  // namespace quorrel::ui

namespace quorrel::panels::quote {

class PdfPreview;
class PreviewRenderer;

struct QuotePanelServices {
  store::StoreHub* hub = nullptr;
  model::SettingsStore* settings = nullptr;
  const tooling::MaterialTable* materials = nullptr;
  quorrel::quote::QuoteQueries* queries = nullptr;
  PreviewRenderer* renderer = nullptr;
  ui::HostBridge* host = nullptr;
};

class QuotePanel : public ui::Scaled<QWidget> {
  Q_OBJECT

 public:
  explicit QuotePanel(QuotePanelServices services, QWidget* parent = nullptr);
  ~QuotePanel() override;
  void applyScale(const ui::UiScale& scale) override;

  // Makes a document and shows it in the preview; opens the review instead
  // while it is not confirmed.
  void makeDocument(store::ReportKind kind);
  PdfPreview* preview() const;
  QLabel* errorLabel() const { return error_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct SetupRow {
    QLabel* name;
    QLabel* cycle;
    ui::LooseNumberEdit* load;
    ui::LooseNumberEdit* hours;
    QLabel* tools;
    ui::LooseNumberEdit* rate;
    // Under the row, each beginning under its box (the rate's ending
    // under it).
    ui::RefusalNote* loadRefusal;
    ui::RefusalNote* hoursRefusal;
    ui::RefusalNote* rateRefusal;
  };
  void build();
  QWidget* buildLeft();
  QWidget* buildPrinted();
  QWidget* buildRight();
  void refresh();
  void refreshSetups();
  void refreshPrices();
  // Keeps the price table's heading row in view while the tab scrolls.
  void placeStickyHead();
  void takeRequest();
  void watchGap(QWidget* field, quorrel::quote::GapKey key);
  // The Enter rule: on the next turn, the focus goes to the next open gap
  // after `from`, else to the send button.
  void moveOnFrom(quorrel::quote::GapKey from);
  // Selects what typing in a filled-in Lead time or Shipping replaces.
  void selectFilled(QLineEdit* box);
  // A keystroke in the lead time: the text to show and store, with the words
  // of a filled-in lead time kept after a number typed over its own.
  QString keepLeadWords(QLineEdit* box, const QString& text);
  void setQuoteText(QWidget* box, std::optional<std::string> records::QuoteSettings::*field,
                    const QString& text);
  // The price rows and the rate cells of what is stored now.
  quorrel::quote::QuotePricing pricingNow() const;
  std::vector<SetupRateRow> rateRowsNow() const;
  // Whether `box` shows the stored value while it has the focus: only when
  // the value changed under it, never for its own keystroke.
  bool overFocus(const QWidget* box) const { return changedUnder_ && box != typing_; }
  // Each value widget says which stored value it shows.
  void tagFields();

  QuotePanelServices s_;
  QPointer<PdfPreview> preview_;

  QVBoxLayout* chipsHost_ = nullptr;
  QLabel* needsHeading_ = nullptr;
  QWidget* chips_ = nullptr;
  ui::FlowLayout* chipFlow_ = nullptr;
  std::vector<QPushButton*> chipButtons_;

  QGridLayout* setupGrid_ = nullptr;
  std::vector<std::string> setupIds_;
  std::vector<SetupRow> setupRows_;

  QComboBox* material_ = nullptr;
  QPushButton* materialOk_ = nullptr;
  std::map<std::string, ui::LooseNumberEdit*> numbers_;
  QCheckBox* supplied_ = nullptr;
  QLineEdit* lots_ = nullptr;
  QCheckBox* toolingSeparate_ = nullptr;

  QWidget* left_ = nullptr;
  QWidget* printed_ = nullptr;
  QGridLayout* printedGrid_ = nullptr;
  std::vector<QPushButton*> picks_;
  std::map<std::string, QLineEdit*> texts_;
  QPushButton* pickPartNo_ = nullptr;
  QPushButton* pickDescription_ = nullptr;
  // The list of shipping terms, which takes the keys while it is open.
  QWidget* shippingList_ = nullptr;
  // The words of a filled-in lead time after its number, while they are
  // kept apart from the number typed over it.
  QString leadRest_;
  // Lead time or Shipping filled in as it takes the keys, until its
  // selection is made; and the one whose press gave it the keys, until the
  // press is done.
  QPointer<QLineEdit> filled_;
  QPointer<QLineEdit> pressedIn_;
  QPlainTextEdit* notes_ = nullptr;
  QPlainTextEdit* terms_ = nullptr;
  QLabel* multiPart_ = nullptr;
  QPushButton* previewCustomer_ = nullptr;
  QPushButton* previewShop_ = nullptr;
  QPushButton* review_ = nullptr;
  QCheckBox* shopDollars_ = nullptr;
  QLabel* error_ = nullptr;

  QLabel* checkHeading_ = nullptr;
  ui::LinkLines* checkLines_ = nullptr;
  QuoteCheckList checkList_;  // as shown, for the links' layers
  QLabel* noRate_ = nullptr;
  QWidget* priceBox_ = nullptr;
  QGridLayout* priceGrid_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::vector<QLabel*> priceHeads_;
  QWidget* stickyHead_ = nullptr;
  ui::RichLine* toolingLine_ = nullptr;
  QWidget* pricesHidden_ = nullptr;
  bool requestPending_ = false;
  // The box whose keystroke is being stored, while it is.
  QPointer<QWidget> typing_;
  // The refresh under way follows a change of the quote, the setups, the
  // part or the library.
  bool changedUnder_ = false;
  // The revision of the materials table the drop-down lists.
  std::optional<std::uint64_t> materialsShown_;
};

}  // namespace quorrel::panels::quote
