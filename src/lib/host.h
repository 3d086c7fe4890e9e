#pragma once
// The desktop host: start-up, the configuration, and the one window.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class QWidget;

namespace quorrel::ui {
class HostBridge;
}

namespace quorrel::host {

// The configuration built into the program; nothing of it is read from outside.
struct HostContext {
  std::string productName;
  std::string version;
  std::string description;
  std::string packageName;
  std::string appIdentifier;
  std::string organization;
};

// Builds the configuration. Runs once, on the start-up thread.
HostContext build_context();

// Makes the application layer's root view for the window; it may keep the
// bridge for as long as the window lives.
using RootFactory = std::function<std::unique_ptr<QWidget>(ui::HostBridge&)>;

enum class RunMode { EventLoop, ShowOnly };

// Builds the context on a start-up thread with an 8 MiB stack, opens window
// `main` maximized with the root view, and runs the event loop (ShowOnly
// returns once the window is shown, for tests). A start-up failure writes one
// line to `err` and gives 101. Needs a QApplication.
int run_app(const RootFactory& makeRoot, RunMode mode, std::ostream& err);

// The program's entry: creates the application and runs the host.
int app_main(int argc, char** argv);

constexpr int kStartupFailure = 101;

}  // namespace quorrel::host
