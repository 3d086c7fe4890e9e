#pragma once
// How far the process's resident memory rises during one step, on Linux:
// the kernel's record of the peak is set back to the resident size at the
// start, so what a benchmark made before (its fixtures) does not hide it.

#include <fstream>
#include <sstream>
#include <string>

namespace quorrel::bench {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when none.
inline double statusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream in(line.substr(key.size() + 1));
    double kb = 0;
    in >> kb;
    return kb / 1024;
  }
  return 0;
}

class PeakRise {
 public:
  PeakRise() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = statusMb("VmRSS");
  }
  // The peak since the start above the resident size at the start.
  double mb() const { return statusMb("VmHWM") - start_; }

 private:
  double start_ = 0;
};

}  // namespace quorrel::bench
