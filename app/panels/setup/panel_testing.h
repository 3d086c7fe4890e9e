#pragma once
// Small fixtures the setup-panel tests share: DXF texts made on the spot
// and a host that saves into memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/host_bridge.h"

namespace quorrel::panels::setup::testing {

// An ASCII DXF with one 2 x 1 unit line (and a spline when asked), stating
// $INSUNITS when given.
inline std::string dxfWithLine(std::optional<int> insunits, bool spline = false, int lines = 1) {
  std::string out;
  if (insunits)
    out += "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::to_string(*insunits) + "\n0\nENDSEC\n";
  out += "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < lines; ++i)
    out += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n2\n21\n1\n";
  if (spline) out += "0\nSPLINE\n8\n0\n";
  out += "0\nENDSEC\n0\nEOF\n";
  return out;
}

// A host that answers every save with `result` and keeps what was saved.
struct FakeHost : ui::HostBridge {
  ui::SaveResult saveFile(const std::string& name, const std::vector<std::uint8_t>& bytes) override {
    savedName = name;
    saved.assign(bytes.begin(), bytes.end());
    return result;
  }
  void minimize() override {}
  void toggleMaximize() override {}
  void requestClose() override {}
  void destroy() override {}
  void startDragging() override {}
  void setCloseGuard(std::function<bool()>) override {}
  ui::SaveResult result = ui::SaveResult::Saved;
  std::string savedName;
  std::string saved;
};

}  // namespace quorrel::panels::setup::testing
