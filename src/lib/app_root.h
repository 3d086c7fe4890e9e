#pragma once
// The application layer composed for the window: the stored settings, the
// materials table, the store and its hub, the print reader, the print
// session and the root view with every view in its place.

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/root_view.h"
#include "app/model/settings.h"
#include "app/panels/setup/panel_support.h"

namespace quorrel::store {
class ProjectStore;
class StoreHub;
}  // namespace quorrel::store

namespace quorrel::canvas {
class PrintCanvas;
}

namespace quorrel::frame {
class SetupAskBox;
}

namespace quorrel::print {
class PrintReader;
}

namespace quorrel::ui {
class DxfImports;
}

namespace quorrel::host {

class AppRoot : public QWidget {
  Q_OBJECT
 public:
  // `settings`, `chooser` and `clock` replace the user's settings, the file
  // dialogs and the steady clock in milliseconds that joins quick edits into
  // one undo step (tests, screenshots); null takes the real ones.
  AppRoot(ui::HostBridge& host, std::unique_ptr<model::SettingsStore> settings = nullptr,
          std::unique_ptr<frame::FileChooser> chooser = nullptr, QWidget* parent = nullptr,
          std::function<std::int64_t()> clock = nullptr);
  ~AppRoot() override;

  frame::RootView& root() const { return *root_; }
  frame::PrintSession& session() const;
  store::ProjectStore& store() const;
  store::StoreHub& hub() const;
  // The reader of the prints, whose drawing budget a test may set.
  print::PrintReader& reader() const;
  // The DXF imports of the panels, read beside the window.
  ui::DxfImports& dxfImports() const;

 private:
  // Takes the picture of the print in sight and paints it on a pool thread;
  // `painted` runs here once it is painted.
  frame::PictureFuture paintAside(std::function<void()> painted);
  // Runs `work` on a thread of the pool, then `done` here.
  void runAside(std::function<void()> work, std::function<void()> done);
  // Makes the views that start hidden once the store shows them.
  void makeShownViews(ui::HostBridge& host);
  // A library file through the chooser of the prints, read as `kind`.
  std::optional<panels::setup::ChosenFile> chooseFile(QWidget* parent, const QString& title,
                                                      const QString& filter, ui::OpenedAs kind);

  struct Parts;
  std::unique_ptr<Parts> p_;
  frame::RootView* root_ = nullptr;
  QPointer<canvas::PrintCanvas> canvas_;
  QPointer<frame::SetupAskBox> askBox_;
  std::size_t pageToken_ = 0;
};

}  // namespace quorrel::host
