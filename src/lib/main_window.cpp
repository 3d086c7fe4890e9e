#include "src/lib/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QSaveFile>
#include <QWindow>
#include <cctype>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

#include "app/ui/file_dialogs.h"
#include "app/ui/tab_order.h"
#include "app/ui/window_manners.h"

namespace quorrel::host {

QString saveFilterLabel(const QString& extension) {
  const QString ext = extension.toLower();
  if (ext == "qplan") return "Quorrel quote";
  if (ext == "json") return "Quorrel library";
  if (ext == "pdf") return "PDF";
  return "File";
}

namespace {

// Why a file could not be written there: its folder first, then what the
// system said.
std::string writeFailure(const QString& path, const QFileDevice& file) {
  const QFileInfo folder(QFileInfo(path).absolutePath());
  if (!folder.exists()) return "its folder is not there";
  if (!folder.isDir()) return "its folder is a file";
  if (!folder.isWritable()) return "the folder does not let files be written in it";
  std::string why = file.errorString().toStdString();
  if (why.empty()) return "the system would not write it";
  why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
  return why;
}

}  // namespace

bool writeFileWhole(const QString& path, const QByteArray& bytes, std::string* why) {
  // Always through a temporary file beside the target: where none can be
  // made the save fails, as writing in place could cut the old file short.
  QSaveFile file(path);
  const auto fail = [&] {
    if (why) *why = writeFailure(path, file);
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return fail();
  if (file.write(bytes) != bytes.size()) {
    const bool failed = fail();
    file.cancelWriting();
    return failed;
  }
  return file.commit() || fail();
}

namespace {

QString runSaveDialog(QWidget* parent, const QString& folder, const QString& proposedName,
                      const QString& filterLabel, const QString& extension) {
  QFileDialog dialog(parent);
  ui::useNameOnlyIcons(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterLabel, extension.isEmpty() ? "*" : extension));
  if (!extension.isEmpty()) dialog.setDefaultSuffix(extension);
  dialog.setDirectory(folder);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  saveDialog_ = [this](QWidget* owner, const QString& name, const QString& label, const QString& extension) {
    return runSaveDialog(owner, saveStartFolder(), name, label, extension);
  };
  setObjectName("main");
  setWindowTitle("Quorrel");
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kRestoredWidth, kRestoredHeight);
  // Files dropped reach the views, whose own rule takes or refuses them;
  // the window itself takes none.
  setAcceptDrops(true);
  setMouseTracking(true);
  // The edges are the window's frame: they come before the content's rules.
  ui::addMannerRule(this, ui::MannerStage::Frame, {QEvent::MouseMove, QEvent::MouseButtonPress},
                    [this](QObject* watched, QEvent* event) { return edgeMouse(watched, event); });
}

MainWindow::~MainWindow() { ui::dropMannerRules(this); }

ui::SaveResult MainWindow::saveFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return save(name, [&bytes]() -> std::optional<QByteArray> {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  });
}

namespace {

// `make` run on a thread of its own; its bytes, or what it threw, in the
// future.
std::shared_future<std::vector<std::uint8_t>> makeAside(std::function<std::vector<std::uint8_t>()> make) {
  auto made = std::make_shared<std::promise<std::vector<std::uint8_t>>>();
  std::shared_future<std::vector<std::uint8_t>> bytes = made->get_future().share();
  const auto run = [made, make = std::move(make)] {
    try {
      made->set_value(make());
    } catch (...) {
      made->set_exception(std::current_exception());
    }
  };
  try {
    // A cancelled save leaves it to end alone, as it holds all it uses.
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();  // no thread to be had: made here
  }
  return bytes;
}

std::optional<QByteArray> bytesOf(const std::shared_future<std::vector<std::uint8_t>>& bytes) {
  try {
    const std::vector<std::uint8_t>& data = bytes.get();
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

ui::SaveResult MainWindow::saveMadeFile(const std::string& name,
                                        std::function<std::vector<std::uint8_t>()> make) {
  // Made while the dialog asks.
  const auto bytes = makeAside(std::move(make));
  return save(name, [&bytes] { return bytesOf(bytes); });
}

void MainWindow::saveMadeFileAside(const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                                   std::function<void(ui::SaveResult)> done) {
  if (saving_) {
    saveFailure_ = {{}, "Another save is still under way"};
    if (done) done(ui::SaveResult::Failed);
    return;
  }
  // No other save starts while the dialog asks, nor until this one has
  // ended.
  saving_ = true;
  saveFailure_ = {};
  const auto bytes = makeAside(std::move(make));
  const QString path = chooseSavePath(name);
  if (path.isEmpty()) {
    saving_ = false;
    if (done) done(ui::SaveResult::Declined);
    return;
  }
  // Awaited and written whole on a thread of its own; the window goes on.
  QPointer<MainWindow> self(this);
  const auto write = [self, path, bytes, done = std::move(done)] {
    const std::optional<QByteArray> data = bytesOf(bytes);
    std::string why;
    const bool saved = data && writeFileWhole(path, *data, &why);
    QMetaObject::invokeMethod(
        qApp,
        [self, path, saved, made = data.has_value(), why, done] {
          if (!self) return;
          self->saving_ = false;
          if (saved) {
            self->lastSaveFolder_ = QFileInfo(path).absolutePath();
          } else {
            self->saveFailure_ = {QDir::toNativeSeparators(path).toStdString(),
                                  made ? why : "the file could not be made"};
          }
          if (done) done(saved ? ui::SaveResult::Saved : ui::SaveResult::Failed);
        },
        Qt::QueuedConnection);
  };
  try {
    std::thread(write).detach();
  } catch (const std::system_error&) {
    write();  // no thread to be had: written here, told on the next turn
  }
}

QString MainWindow::chooseSavePath(const std::string& name) {
  const QString proposed = QString::fromStdString(name);
  const QString ext = QFileInfo(proposed).suffix();
  return saveDialog_ ? saveDialog_(this, proposed, saveFilterLabel(ext), ext) : QString();
}

ui::SaveResult MainWindow::save(const std::string& name,
                                const std::function<std::optional<QByteArray>()>& bytes) {
  // The dialog runs a nested event loop; a second save from a timer or
  // shortcut meanwhile is refused rather than stacked.
  if (saving_) {
    saveFailure_ = {{}, "Another save is still under way"};
    return ui::SaveResult::Failed;
  }
  saving_ = true;
  saveFailure_ = {};
  const QString path = chooseSavePath(name);
  ui::SaveResult result = ui::SaveResult::Declined;
  if (!path.isEmpty()) {
    const std::optional<QByteArray> data = bytes();
    std::string why;
    result = data && writeFileWhole(path, *data, &why) ? ui::SaveResult::Saved : ui::SaveResult::Failed;
    if (result == ui::SaveResult::Failed) {
      saveFailure_ = {QDir::toNativeSeparators(path).toStdString(),
                      data ? why : "the file could not be made"};
    }
    // Only a folder that took the file is the place to save next time.
    if (result == ui::SaveResult::Saved) lastSaveFolder_ = QFileInfo(path).absolutePath();
  }
  saving_ = false;
  return result;
}

QString MainWindow::saveStartFolder() const { return ui::listableFolder(lastSaveFolder_); }

void MainWindow::minimize() { showMinimized(); }

void MainWindow::toggleMaximize() { isMaximized() ? showNormal() : showMaximized(); }

void MainWindow::requestClose() { close(); }

void MainWindow::destroy() {
  forceClose_ = true;
  close();
}

void MainWindow::startDragging() {
  if (QWindow* w = windowHandle()) w->startSystemMove();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!forceClose_ && closeGuard_ && !closeGuard_()) {
    event->ignore();
    return;
  }
  event->accept();
}

bool MainWindow::focusNextPrevChild(bool next) {
  // The views order their own stops; which view comes next is the
  // window's, as drawn, whenever each view was made. A box that takes Tab
  // itself never asks, and a modal overlay keeps Tab inside it before. A
  // control hidden or disabled with the focus asks too: its view says
  // where the focus goes.
  return ui::moveFocusOn(this, next) || QMainWindow::focusNextPrevChild(next);
}

Qt::Edges MainWindow::resizeEdgesAt(const QPoint& pos) const {
  Qt::Edges edges;
  if (isMaximized() || isFullScreen()) return edges;
  if (pos.x() < kResizeMargin) edges |= Qt::LeftEdge;
  if (pos.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
  if (pos.y() < kResizeMargin) edges |= Qt::TopEdge;
  if (pos.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
  return edges;
}

bool MainWindow::edgeMouse(QObject* watched, QEvent* event) {
  const auto type = event->type();
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const Qt::Edges edges = resizeEdgesAt(mapFromGlobal(mouse->globalPosition().toPoint()));
  if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
      shape = Qt::SizeFDiagCursor;
    } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
      shape = Qt::SizeBDiagCursor;
    } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
      shape = Qt::SizeHorCursor;
    } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
      shape = Qt::SizeVerCursor;
    }
    if (edges) {
      setCursor(shape);
    } else if (testAttribute(Qt::WA_SetCursor)) {
      unsetCursor();
    }
    return false;
  }
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
    if (QWindow* w = windowHandle()) {
      w->startSystemResize(edges);
      return true;
    }
  }
  return false;
}

}  // namespace quorrel::host
