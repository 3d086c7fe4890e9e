/*
 * Builds the objects the quoting window runs on and wires them to each other and to the host
 * window. The constructor works from the bottom up: settings and materials, the store over them,
 * the hub and session over the store, then the widgets, which get plain pointers or references to
 * these. Store changes come back through the hub to add the views that start hidden, and session
 * changes hand the canvas its page. Slow work goes to the thread pool and reports back through the
 * event loop. The destructor removes the widgets first, because they point into objects owned
 * here.
 */
#include "src/lib/app_root.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QVBoxLayout>
#include <future>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/frame/print_session.h"
#include "app/frame/reader_service.h"
#include "app/frame/root_view.h"
#include "app/frame/steps_bar.h"
#include "app/frame/steps_model.h"
#include "app/model/ids.h"
#include "app/model/settings_qt.h"
#include "app/panels/operation/lathe_section_vm.h"
#include "app/panels/operation/operation_bar.h"
#include "app/panels/operation/operation_panel.h"
#include "app/panels/quote/preview_renderer.h"
#include "app/panels/quote/quote_panel.h"
#include "app/panels/quote/review_dialog.h"
#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_dialog.h"
#include "app/panels/setup/operations_table.h"
#include "app/print/pdf/print_reader.h"
#include "app/quote/quote_data.h"
#include "app/quote/quote_queries.h"
#include "app/store/store.h"
#include "app/store/store_hub.h"
#include "app/tooling/materials.h"
#include "app/ui/dxf_import_flow.h"
#include "app/ui/fields.h"
#include "app/ui/host_bridge.h"

namespace quorrel::host {

// Declared in the order they are built; torn down in reverse.
namespace {

// The boxes' edits are put back in the store.
class StoreEditRuns : public ui::EditRuns {
 public:
  explicit StoreEditRuns(store::ProjectStore& store) : store_(store) { ui::setEditRuns(this); }
  ~StoreEditRuns() override {
    // Cleared only while this object is still the registered one: if another has been set since,
    // that one must stay.
    if (&ui::editRuns() == this) ui::setEditRuns(nullptr);
  }
  void begin() override { store_.beginEdit(); }
  bool holdStart() override { return store_.putBackEdit(); }
  void end() override { store_.endEdit(); }
  void ownChange(bool on) override { store_.ownEditChange(on); }
  std::string refused() override { return std::string(store_.refusedChange()); }

 private:
  store::ProjectStore& store_;
};

}  // namespace

// The order of the members is a rule, not a matter of taste. The store holds pointers to settings,
// materials and ids, the hub and the edit runs refer to the store, and the service and the preview
// refer to the reader. A member moved above something it uses would outlive it at teardown.
struct AppRoot::Parts {
  std::unique_ptr<model::SettingsStore> settings;
  tooling::MaterialTable materials;
  model::IdSource ids;
  std::unique_ptr<store::ProjectStore> store;
  std::unique_ptr<store::StoreHub> hub;
  std::unique_ptr<StoreEditRuns> editRuns;
  print::PrintReader reader;
  std::unique_ptr<frame::ReaderPrintService> service;
  std::unique_ptr<frame::FileChooser> chooser;
  quote::PrintCapture capture;
  std::unique_ptr<frame::PrintSession> session;
  std::unique_ptr<ui::DxfImports> dxf;
  std::unique_ptr<quote::QuoteQueries> queries;
  std::unique_ptr<panels::quote::ReaderPreviewRenderer> preview;
};

// The hooks and the close guard made below keep a reference to `host` or hand calls to it, so the
// host must live at least as long as this view. The order of the steps matters too, since each
// object takes the addresses of those built before it.
AppRoot::AppRoot(ui::HostBridge& host, std::unique_ptr<model::SettingsStore> settings,
                 std::unique_ptr<frame::FileChooser> chooser, QWidget* parent,
                 std::function<std::int64_t()> clock)
    : QWidget(parent), p_(std::make_unique<Parts>()) {
  setObjectName("appRoot");
  p_->settings = settings ? std::move(settings) : std::make_unique<model::QSettingsStore>();
  // Loaded before the store is built, so the store never sees the table without the user's
  // materials. With nothing stored, the table stays as it was constructed.
  if (auto custom = model::loadCustomMaterials(*p_->settings)) p_->materials.set(std::move(*custom));
  store::StoreEnv env;
  env.settings = p_->settings.get();
  env.materials = &p_->materials;
  env.ids = &p_->ids;
  env.monoMs = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
  p_->store = std::make_unique<store::ProjectStore>(env);
  p_->hub = std::make_unique<store::StoreHub>(*p_->store, p_->materials);
  p_->editRuns = std::make_unique<StoreEditRuns>(*p_->store);
  p_->service = std::make_unique<frame::ReaderPrintService>(p_->reader);
  p_->chooser = chooser ? std::move(chooser) : std::make_unique<frame::DialogFileChooser>();

  frame::SessionHooks hooks;
  hooks.capture = [this](std::function<void()> painted) { return paintAside(std::move(painted)); };
  // Reads root_ when the hook runs, not when it is made. root_ is still null here, so the session
  // must not ask for prints before the root view exists.
  hooks.choosePrints = [this] { root_->choosePrints(); };
  hooks.aside = [this](std::function<void()> work, std::function<void()> done) {
    runAside(std::move(work), std::move(done));
  };
  hooks.saveFile = [&host](const std::string& name, std::function<std::vector<std::uint8_t>()> make) {
    return host.saveMadeFile(name, std::move(make));
  };
  hooks.saveFileAside = [&host](const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                                std::function<void(ui::SaveResult)> done) {
    host.saveMadeFileAside(name, std::move(make), std::move(done));
  };
  hooks.requestClose = [&host] { host.requestClose(); };
  hooks.endEdit = [] { ui::endOpenEdit(); };
  hooks.saveFailure = [&host] { return host.lastSaveFailure(); };
  p_->session = std::make_unique<frame::PrintSession>(*p_->store, *p_->service, hooks);
  // The DXF drawings the panels import are read beside the window too.
  p_->dxf = std::make_unique<ui::DxfImports>(
      *p_->store,
      [this](std::function<void()> work, std::function<void()> done) {
        runAside(std::move(work), std::move(done));
      },
      [this](QWidget* parent, const QString& title, const QString& filter) -> std::optional<ui::DxfFile> {
        const QString path = p_->chooser->chooseFile(parent, title, filter);
        // An empty path means that no file was chosen, which is not an error: the import simply
        // does not start.
        if (path.isEmpty()) return std::nullopt;
        return ui::dxfFileAt(path);
      });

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
  using frame::Place;
  // The widget of a place serves as the parent of the view built for it, so the view sits inside
  // its place from the start.
  auto in = [this](Place place) { return root_->placeWidget(place); };
  root_->setView(Place::OperationBar, new panels::operation::OperationBar(*p_->hub, in(Place::OperationBar)));
  auto* operation = new panels::operation::OperationPanel(*p_->hub, in(Place::RightPanel));
  operation->setChooseCoreFile([this](store::StoreHub& hub) {
    if (auto file = p_->dxf->choose(this, "Cored hole DXF file", "Drawings (*.dxf *.DXF *.dwg *.DWG)"))
      panels::operation::startCoreDxfImport(*p_->dxf, hub.store(), std::move(*file));
  });
  root_->setView(Place::RightPanel, operation);

  // The print canvas fills the canvas place, shows the page the session
  // rendered for the store's page (and the last one drawn until then), and
  // gives the quote its capture.
  canvas_ = new canvas::PrintCanvas(*p_->store, in(Place::Canvas));
  canvas_->setOnOpen([this] { root_->choosePrints(); });
  root_->setView(Place::Canvas, canvas_);
  canvas_->bindCapture(&p_->capture);
  auto showPage = [this] {
    const auto& session = *p_->session;
    // canvas_ is a QPointer and turns null when the canvas is deleted, so a late call does
    // nothing.
    if (canvas_) canvas_->setPage(session.rendered(), session.renderIsCurrent(), session.printShowing());
  };
  // The token is kept for the destructor, which must end this subscription because the callback
  // captures `this`.
  pageToken_ = p_->session->subscribe(showPage);
  // Called once by hand so that the canvas starts from the session's present state instead of
  // waiting for its next change.
  showPage();

  // The setup panels: the left column, the "Operations" tab and the library.
  auto* left = new panels::setup::LeftPanel(*p_->hub, in(Place::LeftPanel));
  left->setDxfImports(p_->dxf.get());
  root_->setView(Place::LeftPanel, left);
  root_->setView(Place::OpsTable, new panels::setup::OperationsTable(*p_->hub, in(Place::OpsTable)));
  // The quote's views share one set of quote queries.
  p_->queries = std::make_unique<quote::QuoteQueries>(*p_->store, &p_->capture, &p_->hub->timingQueries());
  // Draws with the same reader as the session's print service, so a setting made through reader()
  // reaches both.
  p_->preview = std::make_unique<panels::quote::ReaderPreviewRenderer>(p_->reader);
  auto* steps = new frame::StepsBar(*p_->hub, *p_->queries, in(Place::StepsBar));
  steps->setOnOpen([this] { root_->choosePrints(); });
  steps->setOnNextPart([this] { p_->session->nextPart(); });
  root_->setView(Place::StepsBar, steps);

  // The views that start hidden are made the first time the store shows
  // them: building and styling them would only delay the first frame. The
  // store change that shows one makes it at once, so it is there (with the
  // request that opened it) before anything looks for it.
  connect(p_->hub.get(), &store::StoreHub::changed, this, [this, &host] { makeShownViews(host); });
  // Also run once now, for views the store already shows: the connection above only hears of later
  // changes.
  makeShownViews(host);

  // The window may outlive this view (and, closing, it is torn down first).
  host.setCloseGuard([self = QPointer<AppRoot>(this)] { return !self || self->p_->session->allowClose(); });
}

// Runs on every change the hub reports, so each branch first checks that its view does not exist
// yet. A view once made is kept, and closing it does not bring it back here to be built again.
void AppRoot::makeShownViews(ui::HostBridge& host) {
  using frame::Place;
  const store::State& st = p_->store->state();
  // The library dialog, while it is open.
  if (st.libraryOpen && !root_->view(Place::LibraryDialog)) {
    auto* library = new panels::setup::LibraryDialog(*p_->hub, &host, root_);
    library->setFileChoice([this](QWidget* parent, const QString& filter) {
      return chooseFile(parent, "Library file", filter, ui::OpenedAs::Library);
    });
    // The lambda is mutable because it keeps the dialog between clicks: the first click makes it
    // as a child of the library, later ones reuse it. If it has been deleted, the QPointer is null
    // and a new one is made.
    library->setShowNotices([library, notices = QPointer<frame::NoticesDialog>()]() mutable {
      if (!notices) notices = new frame::NoticesDialog(library);
      notices->open();
    });
    root_->setView(Place::LibraryDialog, library);
  }
  // The "Quote" tab, while the table shows it.
  if (st.panels.table && st.bottomTab == store::BottomTab::Quote && !root_->view(Place::QuoteTab)) {
    panels::quote::QuotePanelServices quote;
    quote.hub = p_->hub.get();
    quote.settings = p_->settings.get();
    quote.materials = &p_->materials;
    quote.queries = p_->queries.get();
    quote.renderer = p_->preview.get();
    quote.host = &host;
    QWidget* place = root_->placeWidget(Place::QuoteTab);
    root_->setView(Place::QuoteTab, new panels::quote::QuotePanel(quote, place));
  }
  // The material and machine question over the print, once a print asks it.
  if (!askBox_ && frame::setupAskVisible(st)) {
    // The box is parented to the canvas's place, beside the canvas and not inside it. Without a
    // canvas nothing is made, and the next store change tries again.
    if (QWidget* canvas = root_->view(Place::Canvas))
      askBox_ = new frame::SetupAskBox(*p_->hub, canvas->parentWidget());
  }
  // The review, while it is open, in the frame's overlay place.
  if (st.reviewOpen && !root_->view(Place::ReviewDialog)) {
    root_->setView(Place::ReviewDialog,
                   new panels::quote::ReviewDialog(root_->placeWidget(Place::ReviewDialog), *p_->hub,
                                                   *p_->settings, p_->materials, *p_->queries));
  }
}

AppRoot::~AppRoot() {
  // The views go before the session and the store they watch.
  p_->session->unsubscribe(pageToken_);
  // Deleted by hand although it is a child of this widget: Qt deletes children in the QWidget
  // destructor, which runs after p_ and everything in it is gone.
  delete root_;
  root_ = nullptr;
}

// Has three results: nothing when no path was chosen, a file with `readable` false and the refusal
// when it gave no bytes, or a file with its bytes.
std::optional<panels::setup::ChosenFile> AppRoot::chooseFile(QWidget* parent, const QString& title,
                                                             const QString& filter, ui::OpenedAs kind) {
  const QString path = p_->chooser->chooseFile(parent, title, filter);
  if (path.isEmpty()) return std::nullopt;
  const frame::InFile in = frame::readChosenFile(path, kind);
  panels::setup::ChosenFile file;
  file.name = QString::fromStdString(in.name);
  file.readable = in.bytes != nullptr;
  file.refusal = in.refusal;
  if (in.bytes) {
    // fromRawData does not copy, so the array only points into in.bytes. `owner` shares that
    // buffer and must be kept for as long as the array or a shallow copy of it is used.
    file.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(in.bytes->data()),
                                         static_cast<qsizetype>(in.bytes->size()));
    file.owner = in.bytes;
  }
  return file;
}

// The picture is prepared on the calling thread and only the painting goes to the pool. The
// promise sits in a shared_ptr because a std::function must be copyable and a std::promise is not.
frame::PictureFuture AppRoot::paintAside(std::function<void()> painted) {
  auto picture = std::make_shared<std::promise<std::optional<records::PrintImage>>>();
  frame::PictureFuture future = picture->get_future().share();
  auto paint = p_->capture.preparePrintImage();
  if (!paint) {
    // With nothing to paint the future is ready at once and holds no picture, and `painted` is not
    // called.
    picture->set_value(std::nullopt);
    return future;
  }
  // The value is set inside the work, so by the time `painted` runs the future can be read without
  // waiting.
  runAside([picture, paint = std::move(paint)] { picture->set_value(paint()); }, std::move(painted));
  return future;
}

void AppRoot::runAside(std::function<void()> work, std::function<void()> done) {
  // Told here once done; a watcher gone with this view tells no one.
  auto* watcher = new QFutureWatcher<void>(this);
  // Connected before setFuture, so that even work which ends at once cannot finish unheard.
  connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, done = std::move(done)] {
    // Deferred because this runs inside the watcher's own signal; deleting it here would also
    // destroy the running lambda and the `done` it holds.
    watcher->deleteLater();
    if (done) done();
  });
  auto finished = std::make_shared<QPromise<void>>();
  watcher->setFuture(finished->future());
  finished->start();
  QThreadPool::globalInstance()->start([finished, work = std::move(work)] {
    work();
    // Reported only after work() returns, so `done` sees all that the work wrote.
    finished->finish();
  });
}

frame::PrintSession& AppRoot::session() const { return *p_->session; }

ui::DxfImports& AppRoot::dxfImports() const { return *p_->dxf; }

store::ProjectStore& AppRoot::store() const { return *p_->store; }

store::StoreHub& AppRoot::hub() const { return *p_->hub; }

// These accessors are const yet hand out objects that can be changed, as constness does not pass
// through p_. The references end with this view.
print::PrintReader& AppRoot::reader() const { return p_->reader; }

}  // namespace quorrel::host
