#pragma once
// Record ids: a prefix naming the kind of record, the creation time in
// milliseconds since 1970 and a random number below one million, both in
// base 36, joined by hyphens (layer-m1x2k3p4-5fz1). Ids are compared for
// equality only and never parsed.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorrel::model {

// Lower-case base-36 digits of a number.
std::string toBase36(std::uint64_t value);

class IdSource {
 public:
  using Clock = std::function<std::int64_t()>;    // milliseconds since 1970
  using Random = std::function<std::uint32_t()>;  // any 32-bit value

  // The wall clock and a randomly seeded generator.
  IdSource();
  // A fixed clock and random source, for tests.
  IdSource(Clock clock, Random random);

  // A new id. Within one millisecond no random part repeats, so two ids made
  // by one source are never equal.
  std::string makeId(std::string_view prefix);

 private:
  Clock clock_;
  Random random_;
  std::int64_t lastMs_ = -1;
  std::unordered_set<std::uint32_t> usedThisMs_;
};

// One kind of id read from a file: the ids the file holds, and those given
// out so far. Each record's id is kept unless an earlier record of the kind
// already has it: ids read stay apart, so choosing or editing one record by
// its id never reaches another.
class IdsOfKind {
 public:
  IdsOfKind(IdSource& source, std::string_view prefix) : source_(source), prefix_(prefix) {}
  void note(const std::string& id) { inFile_.insert(id); }
  // The id kept, or a fresh one when an earlier record already has it.
  std::optional<std::string> fresh(const std::string& id);

 private:
  IdSource& source_;
  std::string_view prefix_;
  std::set<std::string> inFile_;
  std::set<std::string> given_;
};

// Gives every record of `rows` whose id an earlier record, or `taken`,
// already holds a fresh id: records read from a file stay apart, so one
// chosen, edited or removed by its id is that one alone. The fresh ids
// follow from the list alone, so a list read again gets the same ones.
template <class T>
void keepListIdsApart(std::vector<T>& rows, std::string_view prefix,
                      const std::vector<std::string>& taken = {}) {
  IdSource source([] { return std::int64_t{0}; }, [n = std::uint32_t{0}]() mutable { return ++n; });
  IdsOfKind ids(source, prefix);
  for (const std::string& id : taken) {
    ids.note(id);
    ids.fresh(id);
  }
  for (const T& r : rows) ids.note(r.id);
  for (T& r : rows) {
    if (auto id = ids.fresh(r.id)) r.id = std::move(*id);
  }
}

}  // namespace quorrel::model
