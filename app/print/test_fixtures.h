#pragma once
// The real files of the repository's testdata/ folder, for tests. A missing
// or unreadable file throws, which fails the test that asked for it: a clone
// that lost its test data must not pass green.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace quorrel::print::testing {

// The whole file at `relative` (for example "prints/Halter.PDF").
inline std::string fixtureBytes(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(QUORREL_FIXTURES_DIR) / relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace quorrel::print::testing
