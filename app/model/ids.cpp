#include "app/model/ids.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace quorrel::model {

namespace {
constexpr std::uint32_t kRandomRange = 1000000;
}

std::string toBase36(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.push_back(kDigits[value % 36]);
    value /= 36;
  } while (value > 0);
  std::reverse(out.begin(), out.end());
  return out;
}

IdSource::IdSource()
    : clock_([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }) {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  random_ = [engine] { return static_cast<std::uint32_t>((*engine)()); };
}

IdSource::IdSource(Clock clock, Random random) : clock_(std::move(clock)), random_(std::move(random)) {}

std::string IdSource::makeId(std::string_view prefix) {
  const std::int64_t ms = std::max<std::int64_t>(0, clock_());
  if (ms != lastMs_) {
    lastMs_ = ms;
    usedThisMs_.clear();
  }
  std::uint32_t r = random_() % kRandomRange;
  // A repeat within the millisecond takes the next free number; at most one
  // million ids fit one millisecond, which no user reaches.
  for (std::uint32_t step = 0; step < kRandomRange; ++step) {
    if (!usedThisMs_.contains(r)) break;
    r = (r + 1) % kRandomRange;
  }
  usedThisMs_.insert(r);
  std::string id(prefix);
  id += '-';
  id += toBase36(static_cast<std::uint64_t>(ms));
  id += '-';
  id += toBase36(r);
  return id;
}

std::optional<std::string> IdsOfKind::fresh(const std::string& id) {
  if (given_.insert(id).second) return std::nullopt;
  std::string next = source_.makeId(prefix_);
  // A made id that a later record of the file holds is made again.
  for (int tries = 0; tries < 1000 && (inFile_.contains(next) || given_.contains(next)); ++tries) {
    next = source_.makeId(prefix_);
  }
  given_.insert(next);
  return next;
}

}  // namespace quorrel::model
