#pragma once
// The part tabs: one tab per part of the quote, in order, then "+ Add part".
// Tabs are kept by part id, so a change of the list moves, adds or drops
// tabs instead of rebuilding the strip.

#include <QFrame>
#include <QScrollArea>
#include <map>
#include <string>

#include "app/frame/print_session.h"
#include "app/model/settings.h"
#include "app/store/store_hub.h"
#include "app/ui/readouts.h"
#include "app/ui/scaled_panel.h"

class QHBoxLayout;
class QPushButton;

namespace quorrel::tooling {
class MaterialTable;
}

namespace quorrel::frame {

class PartTab;

// One tab as shown: the title, whether it is active or ready, its moves.
struct PartTabModel {
  std::string id;
  std::string title;
  bool active = false;
  bool ready = false;
};

// The readiness of the other parts as last worked out, each kept while its
// stored record, the live quote (whose shared fields it takes), the rates
// and the materials stay.
struct StoredReadiness {
  struct Entry {
    records::Ref<records::Project> project;  // held, so its address is not reused
    records::Ref<records::QuoteSettings> liveQuote;
    model::Rates rates;
    std::int64_t libraryRev = -1;
    std::uint64_t tableRevision = 0;
    bool ready = false;
  };
  std::map<std::string, Entry> byPart;
};

// The tabs of the quote: readiness on the live project for the active part,
// on the stored project with the live shared quote fields for the others.
// With `timings`, the parts are not timed again; with `memo`, an unchanged
// stored part is not checked again.
std::vector<PartTabModel> partTabModels(const store::ProjectStore& store,
                                        const tooling::MaterialTable& materials, const model::Rates& rates,
                                        store::TimingQueries* timings = nullptr,
                                        StoredReadiness* memo = nullptr);

using ui::plainTip;

// The strip's style rules at a zoom, for the style sheet of the view that
// holds it.
QString partTabsStyle(const ui::UiScale& scale);

class PartTabs : public ui::Scaled<QScrollArea> {
  Q_OBJECT
 public:
  static constexpr int kMaxTitleWidth = 192;
  PartTabs(store::StoreHub& hub, PrintSession& session, const tooling::MaterialTable& materials,
           const model::SettingsStore* settings, QWidget* parent = nullptr);
  ~PartTabs() override;
  void refresh();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void applyScale(const ui::UiScale& scale) override;

 protected:
  bool event(QEvent* e) override;

 private:
  struct Key {
    records::Ref<store::PartList> parts;
    std::string activePartId;
    records::Ref<records::QuoteSettings> quote;
    std::optional<std::string> pdfName;
    records::Ref<records::SetupList> setups;
    records::Ref<records::CalibrationMap> calibrations;
    records::Ref<records::SketchList> sketch;
    std::string materialId;
    records::Ref<records::ViewList> views;
    std::int64_t libraryRev = 0;
    bool busy = false;
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<Key> key_;
  StoredReadiness readiness_;
  std::size_t sessionToken_ = 0;
  int fontPx_ = 0;

  store::StoreHub& hub_;
  PrintSession& session_;
  const tooling::MaterialTable& materials_;
  const model::SettingsStore* settings_;
  QWidget* strip_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QPushButton* add_ = nullptr;
  std::map<std::string, PartTab*> tabs_;
};

}  // namespace quorrel::frame
