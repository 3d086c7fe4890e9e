/*
 * Start-up runs from application-wide names, theme and icon to a context built on a short-lived
 * thread, then to one window whose central widget comes from the caller's factory or, without one,
 * from AppRoot. Failures on the way become a line on the error stream and the start-up failure
 * code; otherwise the event loop's exit code is returned.
 */
#include "src/lib/host.h"

#include <QApplication>
#include <QIcon>
#include <QThread>
#include <exception>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/frame/chrome.h"
#include "app/frame/root_view.h"
#include "app/model/settings.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"

namespace quorrel::host {

HostContext build_context() {
  HostContext c;
  c.productName = "Quorrel";
  c.version = "0.1.0";
  c.description = "Quorrel: offline CNC estimating from 2D prints";
  c.packageName = "quorrel";
  c.appIdentifier = "app.quorrel.desktop";
  c.organization = "Quorrel";
  return c;
}

namespace {

constexpr unsigned kStartupStack = 8u * 1024u * 1024u;

}  // namespace

int run_app(const RootFactory& makeRoot, RunMode mode, std::ostream& err) {
  // The context is built on a thread of its own with a large stack, joined
  // before the window opens.
  std::optional<HostContext> context;
  // Waiting on a thread that never started returns at once, so this flag tells that case from a
  // build that threw.
  bool ran = false;
  std::string contextError;
  QThread* startup = QThread::create([&] {
    ran = true;
    // An exception leaving the thread's function would end the process, so its text is kept in
    // contextError and reported after the join.
    try {
      context = build_context();
    } catch (const std::exception& e) {
      contextError = e.what();
    } catch (...) {
      contextError = "unknown error";
    }
  });
  startup->setObjectName("create generated application context");
  startup->setStackSize(kStartupStack);
  startup->start();
  startup->wait();
  delete startup;
  if (!ran) {
    err << "unable to create thread with 8MiB stack: thread creation failed (" << __FILE__ << ":" << __LINE__
        << ")\n";
    return kStartupFailure;
  }
  if (!context) {
    err << "failed to create the generated application context: " << contextError << "\n";
    return kStartupFailure;
  }

  try {
    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(QString::fromStdString(context->productName));
    std::unique_ptr<QWidget> root =
        makeRoot ? makeRoot(*window) : std::make_unique<AppRoot>(*window, nullptr, nullptr, window.get());
    if (!root) throw std::runtime_error("the application layer gave no root view");
    // The window takes ownership of its central widget, so the unique_ptr must let go or the view
    // would be deleted twice.
    window->setCentralWidget(root.release());
    window->showMaximized();
    if (mode == RunMode::ShowOnly) {
      QCoreApplication::processEvents();
      return 0;
    }
    // The unique_ptr owns the window; deletion on close would leave it with a dangling pointer.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QApplication::quit);
    return QApplication::exec();
  } catch (const std::exception& e) {
    err << "error while building the application: " << e.what() << "\n";
  } catch (...) {
    err << "error while building the application: unknown error\n";
  }
  return kStartupFailure;
}

int app_main(int argc, char** argv) {
  // Must exist before the theme, the icon pixmap and any widget are made.
  QApplication app(argc, argv);
  const HostContext names = build_context();
  QApplication::setOrganizationName(QString::fromStdString(names.organization));
  QApplication::setApplicationName(QString::fromStdString(names.productName));
  QApplication::setApplicationVersion(QString::fromStdString(names.version));
  ui::applyTheme(app);
  QApplication::setWindowIcon(QIcon(frame::appIconPixmap(64)));
  return run_app({}, RunMode::EventLoop, std::cerr);
}

}  // namespace quorrel::host
