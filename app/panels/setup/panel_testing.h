#pragma once
// Small fixtures the setup-panel tests share: DXF texts made on the spot.

#include <optional>
#include <string>

namespace quorrel::setuppanel::testing {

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

}  // namespace quorrel::setuppanel::testing
