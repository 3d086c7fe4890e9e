// Start-up probe: opens either the real window or a bare window of the same
// size, prints the wall-clock time (microseconds since the epoch) at which
// its first frame has been painted, and exits. bench/startup times whole
// processes of both kinds from their start, so the figures include loading
// the program and its libraries.
//
//   quorrel_startup_probe app    the real window, past the first-run dialogs
//   quorrel_startup_probe bare   an empty QMainWindow of the same size
//   quorrel_startup_probe text   the bare window with the theme and one line
//                                of text: the floor any window with text pays

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/frame/frame_rules.h"
#include "app/model/settings.h"
#include "app/ui/theme.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Quits once the watched window has finished its first paint.
class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The frame is painted and flushed when control is back from it.
      QTimer::singleShot(0, qApp, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n", static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
  FirstPaint probe;
  std::unique_ptr<QMainWindow> window;
  if (bare || text) {
    window = std::make_unique<QMainWindow>();
    if (text) {
      quorrel::ui::applyTheme(app);
      window->setCentralWidget(new QLabel("Quorrel"));
    }
  } else {
    quorrel::ui::applyTheme(app);
    auto main = std::make_unique<quorrel::host::MainWindow>();
    // Settings in memory, with the terms accepted and the welcome done, so
    // the usual start is measured and nothing on disk changes.
    auto settings = std::make_unique<quorrel::model::MemorySettings>();
    settings->write(quorrel::frame::kTermsKey, quorrel::frame::termsRecordText(0));
    quorrel::model::markWelcomed(*settings);
    // Made as the window's child: reparenting a built tree restyles all of it.
    main->setCentralWidget(new quorrel::host::AppRoot(*main, std::move(settings), nullptr, main.get()));
    window = std::move(main);
  }
  window->resize(kWidth, kHeight);
  window->installEventFilter(&probe);
  window->show();
  return QApplication::exec();
}
