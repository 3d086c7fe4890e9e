#pragma once
// What the tests of the DXF imports share: a drawing chosen whose bytes are
// held in memory, and a stand-in for the work beside the window that waits
// until the test lets it end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/dxf_import_flow.h"

namespace quorrel::ui::testing {

// A drawing chosen whose bytes are `text`; `size` as the folder lists it.
inline DxfFile dxfFileOf(const std::string& name, const std::string& text, std::uint64_t size = 0) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
  return {name, size ? size : bytes->size(), [name, bytes] {
            LocalFile file;
            file.name = name;
            file.bytes = bytes;
            return file;
          }};
}

// Work handed beside the window waits here until `finish` runs it and then
// its answer, in the order the test chooses.
struct HeldAside {
  std::vector<std::pair<std::function<void()>, std::function<void()>>> held;
  RunAside runner() {
    return [this](std::function<void()> work, std::function<void()> done) {
      held.emplace_back(std::move(work), std::move(done));
    };
  }
  void finish(std::size_t i) {
    held.at(i).first();
    held.at(i).second();
  }
};

}  // namespace quorrel::ui::testing
