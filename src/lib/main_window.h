#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/host_bridge.h"

namespace quorrel::host {

// Shows the save dialog with the proposed name and one filter; gives the
// chosen path, or an empty string when the user cancels.
using SaveDialog = std::function<QString(QWidget* parent, const QString& proposedName,
                                         const QString& filterLabel, const QString& extension)>;

// The label of the one filter of a save dialog, by extension.
QString saveFilterLabel(const QString& extension);

// Replaces the whole file with exactly `bytes`, atomically: a failed write
// leaves the old file as it was, and `why` (when given) says why it failed.
bool writeFileWhole(const QString& path, const QByteArray& bytes, std::string* why = nullptr);

// The one frameless window `main`. It resizes through edge zones of its own
// and asks the close guard before it closes.
class MainWindow : public QMainWindow, public ui::HostBridge {
  Q_OBJECT
 public:
  static constexpr int kRestoredWidth = 1280;
  static constexpr int kRestoredHeight = 800;
  static constexpr int kMinWidth = 900;
  static constexpr int kMinHeight = 600;
  static constexpr int kResizeMargin = 6;

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }

  // HostBridge
  ui::SaveResult saveFile(const std::string& name, const std::vector<std::uint8_t>& bytes) override;
  ui::SaveResult saveMadeFile(const std::string& name,
                              std::function<std::vector<std::uint8_t>()> make) override;
  void saveMadeFileAside(const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                         std::function<void(ui::SaveResult)> done) override;
  void minimize() override;
  void toggleMaximize() override;
  void requestClose() override;
  void destroy() override;
  void startDragging() override;
  void setCloseGuard(std::function<bool()> guard) override { closeGuard_ = std::move(guard); }
  ui::SaveFailure lastSaveFailure() const override { return saveFailure_; }

  // Where the save dialog opens: the folder of the last successful save,
  // while it can be listed, else the documents or home folder.
  QString saveStartFolder() const;

  // The edges a point in window coordinates would resize, none when maximized.
  Qt::Edges resizeEdgesAt(const QPoint& pos) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab and Shift+Tab go through the window in its drawn order.
  bool focusNextPrevChild(bool next) override;

 private:
  // Asks for the name, then writes what `bytes` gives (nothing: failed).
  ui::SaveResult save(const std::string& name, const std::function<std::optional<QByteArray>()>& bytes);
  // The path the save dialog gives for a file proposed as `name`; empty when cancelled.
  QString chooseSavePath(const std::string& name);
  // The pointer over the window's edges: their cursor, and a press there
  // resizes the window.
  bool edgeMouse(QObject* watched, QEvent* event);

  SaveDialog saveDialog_;
  std::function<bool()> closeGuard_;
  bool forceClose_ = false;
  bool saving_ = false;
  QString lastSaveFolder_;
  ui::SaveFailure saveFailure_;
};

}  // namespace quorrel::host
