#pragma once
// What the application layer may ask of the desktop host: one save dialog with
// a file write, window control, and the close request that it may refuse.
// The host implements it; tests fake it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorrel::ui {

enum class SaveResult { Saved, Declined, Failed };

inline const char* saveResultText(SaveResult r) {
  switch (r) {
    case SaveResult::Saved:
      return "saved";
    case SaveResult::Declined:
      return "declined";
    case SaveResult::Failed:
      return "failed";
  }
  return "failed";
}

// Why and where a save failed: the path chosen (empty when none was) and
// the reason, in a few words.
struct SaveFailure {
  std::string path;
  std::string reason;
};

// Said after a view's own "could not be saved" message: where and why.
inline std::string saveFailureText(const SaveFailure& failure) {
  if (failure.reason.empty()) return {};
  if (failure.path.empty()) return failure.reason + ".";
  return "\"" + failure.path + "\" could not be written: " + failure.reason + ".";
}

class HostBridge {
 public:
  virtual ~HostBridge() = default;

  // Shows the save dialog with `name` proposed and one filter that follows
  // its extension, then writes the bytes whole. Cancelling is "declined".
  virtual SaveResult saveFile(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
  // The same, with the bytes made by `make` while the dialog asks for the
  // name, so a big file keeps nobody waiting for the dialog. `make` holds
  // all it reads and may run on another thread; a host that cannot, makes
  // them first.
  virtual SaveResult saveMadeFile(const std::string& name, std::function<std::vector<std::uint8_t>()> make) {
    return saveFile(name, make());
  }
  // The same again, with the bytes awaited and written beside the window:
  // it returns once the name is chosen (or the dialog cancelled), and
  // `done` hears how the save ended, on the window's thread. A host that
  // cannot, saves here and tells at once.
  virtual void saveMadeFileAside(const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                                 std::function<void(SaveResult)> done) {
    const SaveResult result = saveMadeFile(name, std::move(make));
    if (done) done(result);
  }
  // Why and where the last save that failed failed.
  virtual SaveFailure lastSaveFailure() const { return {}; }

  virtual void minimize() = 0;
  virtual void toggleMaximize() = 0;
  // Raises the close request; the close guard may refuse it.
  virtual void requestClose() = 0;
  // Closes the window at once, without asking the close guard.
  virtual void destroy() = 0;
  // Starts a system move of the window that follows the pointer.
  virtual void startDragging() = 0;

  // The one listener of the close request: it returns false to refuse. An
  // empty function removes it.
  virtual void setCloseGuard(std::function<bool()> guard) = 0;
};

}  // namespace quorrel::ui
