#include "src/lib/app_root.h"

#include <QDateTime>
#include <QPointer>
#include <QVBoxLayout>

#include "app/frame/page_picture.h"
#include "app/frame/print_session.h"
#include "app/frame/reader_service.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/model/ids.h"
#include "app/model/settings_qt.h"
#include "app/print/pdf/print_reader.h"
#include "app/quote/panels/preview_renderer.h"
#include "app/quote/panels/quote_panel.h"
#include "app/quote/panels/review_dialog.h"
#include "app/quote/quote_data.h"
#include "app/quote/quote_queries.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/tooling/materials.h"
#include "app/ui/host_bridge.h"

namespace quorrel::host {

// Declared in the order they are built; torn down in reverse.
struct AppRoot::Parts {
  std::unique_ptr<model::SettingsStore> settings;
  tooling::MaterialTable materials;
  model::IdSource ids;
  std::unique_ptr<model::ProjectStore> store;
  std::unique_ptr<model::StoreHub> hub;
  print::PrintReader reader;
  std::unique_ptr<frame::ReaderPrintService> service;
  std::unique_ptr<frame::FileChooser> chooser;
  quote::PrintCapture capture;
  std::unique_ptr<frame::PrintSession> session;
  std::unique_ptr<quote::QuoteQueries> queries;
  std::unique_ptr<quote_panels::ReaderPreviewRenderer> preview;
  QPointer<QWidget> review;  // a child of the window, which may outlive this view
};

AppRoot::AppRoot(ui::HostBridge& host, std::unique_ptr<model::SettingsStore> settings,
                 std::unique_ptr<frame::FileChooser> chooser, QWidget* parent)
    : QWidget(parent), p_(std::make_unique<Parts>()) {
  setObjectName("appRoot");
  p_->settings = settings ? std::move(settings) : std::make_unique<model::QSettingsStore>();
  if (auto custom = model::loadCustomMaterials(*p_->settings)) p_->materials.set(std::move(*custom));
  model::StoreEnv env;
  env.settings = p_->settings.get();
  env.materials = &p_->materials;
  env.ids = &p_->ids;
  env.monoMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  p_->store = std::make_unique<model::ProjectStore>(env);
  p_->hub = std::make_unique<model::StoreHub>(*p_->store, p_->materials);
  p_->service = std::make_unique<frame::ReaderPrintService>(p_->reader);
  p_->chooser = chooser ? std::move(chooser) : std::make_unique<frame::DialogFileChooser>();

  frame::SessionHooks hooks;
  hooks.capture = [this] { return p_->capture.capturePrintImage(); };
  hooks.choosePrints = [this] { root_->choosePrints(); };
  hooks.saveFile = [&host](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return host.saveFile(name, bytes);
  };
  hooks.requestClose = [&host] { host.requestClose(); };
  p_->session = std::make_unique<frame::PrintSession>(*p_->store, *p_->service, hooks);

  frame::RootServices services;
  services.hub = p_->hub.get();
  services.session = p_->session.get();
  services.settings = p_->settings.get();
  services.materials = &p_->materials;
  services.host = &host;
  services.chooser = p_->chooser.get();
  services.nowUtcMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  root_ = new frame::RootView(services, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(root_);

  // The plain page picture stands in for the canvas's capture.
  if (frame::PagePicture* shown = root_->pagePicture()) {
    p_->capture.set([picture = QPointer<frame::PagePicture>(shown)]() -> std::optional<model::PrintImage> {
      if (!picture) return std::nullopt;
      return picture->capture();
    });
  }
  // The quote's views share one set of quote queries.
  p_->queries = std::make_unique<quote::QuoteQueries>(*p_->store, &p_->capture);
  p_->preview = std::make_unique<quote_panels::ReaderPreviewRenderer>(p_->reader);
  quote_panels::QuotePanelServices quote;
  quote.hub = p_->hub.get();
  quote.settings = p_->settings.get();
  quote.materials = &p_->materials;
  quote.queries = p_->queries.get();
  quote.renderer = p_->preview.get();
  quote.host = &host;
  root_->setView(frame::Place::QuoteTab, new quote_panels::QuotePanel(quote));
  auto* steps = new frame::StepsBar(*p_->hub, *p_->queries);
  steps->setOnOpen([this] { root_->choosePrints(); });
  steps->setOnNextPart([this] { p_->session->nextPart(); });
  root_->setView(frame::Place::StepsBar, steps);
  // The review covers the whole window, so it is an overlay of the window
  // that follows the store's review flag itself rather than a view in the
  // place over the canvas.
  p_->review = new quote_panels::ReviewDialog(root_, *p_->hub, *p_->settings, p_->materials, *p_->queries);
  if (QWidget* canvas = root_->view(frame::Place::Canvas)) {
    new frame::SetupAskBox(*p_->hub, canvas->parentWidget());
  }

  // The window may outlive this view (and, closing, it is torn down first).
  host.setCloseGuard([self = QPointer<AppRoot>(this)] { return !self || self->p_->session->allowClose(); });
}

AppRoot::~AppRoot() {
  // The views go before the session and the store they watch.
  delete p_->review.data();
  delete root_;
  root_ = nullptr;
}

frame::PrintSession& AppRoot::session() const { return *p_->session; }

model::ProjectStore& AppRoot::store() const { return *p_->store; }

}  // namespace quorrel::host
