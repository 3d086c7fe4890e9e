#include "src/lib/host.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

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

// A title strip that moves the window once the pointer moves with the button
// held (a move started on the press would swallow the double press).
class DragStrip : public QWidget {
 public:
  explicit DragStrip(ui::HostBridge& host) : host_(host) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (pressed_ && (e->buttons() & Qt::LeftButton)) {
      pressed_ = false;
      host_.startDragging();
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed_ = false; }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) host_.toggleMaximize();
  }

 private:
  ui::HostBridge& host_;
  bool pressed_ = false;
};

// Stands in for the application frame until it exists: a title strip with the
// window buttons over a plain page.
std::unique_ptr<QWidget> placeholderRoot(ui::HostBridge& host) {
  auto root = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(root.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new DragStrip(host);
  strip->setFixedHeight(32);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(10, 0, 0, 0);
  row->addWidget(new QLabel("Quorrel"));
  row->addStretch(1);
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"\u2013", [&host] { host.minimize(); }},
      {"\u25A1", [&host] { host.toggleMaximize(); }},
      {"\u2715", [&host] { host.requestClose(); }},
  };
  for (const auto& [text, action] : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setFlat(true);
    b->setFixedSize(46, 32);
    QObject::connect(b, &QPushButton::clicked, b, action);
    row->addWidget(b);
  }
  column->addWidget(strip);
  auto* page = new QLabel("Quorrel");
  page->setAlignment(Qt::AlignCenter);
  column->addWidget(page, 1);
  return root;
}

}  // namespace

int run_app(const RootFactory& makeRoot, RunMode mode, std::ostream& err) {
  // The context is built on a thread of its own with a large stack, joined
  // before the window opens.
  std::optional<HostContext> context;
  bool ran = false;
  std::string contextError;
  QThread* startup = QThread::create([&] {
    ran = true;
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
    std::unique_ptr<QWidget> root = makeRoot ? makeRoot(*window) : placeholderRoot(*window);
    if (!root) throw std::runtime_error("the application layer gave no root view");
    window->setCentralWidget(root.release());
    window->showMaximized();
    if (mode == RunMode::ShowOnly) {
      QCoreApplication::processEvents();
      return 0;
    }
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
  QApplication app(argc, argv);
  const HostContext names = build_context();
  QApplication::setOrganizationName(QString::fromStdString(names.organization));
  QApplication::setApplicationName(QString::fromStdString(names.productName));
  QApplication::setApplicationVersion(QString::fromStdString(names.version));
  return run_app({}, RunMode::EventLoop, std::cerr);
}

}  // namespace quorrel::host
