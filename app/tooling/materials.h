#pragma once
// The built-in materials and the one working materials table that every
// estimate, picker and check reads.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/records/records_tooling.h"

namespace quorrel::tooling {

// The 17 built-in rows in picker order; the first is a new project's material.
std::span<const records::Material> builtinMaterials();

// The working table. Rows are handed out as an immutable snapshot or by
// value, so a refill never leaves a reader holding a dangling row; holders of
// the table itself see the new rows. Never empty.
class MaterialTable {
 public:
  using Rows = std::shared_ptr<const std::vector<records::Material>>;

  MaterialTable();  // the built-in rows

  // The rows in order, as a snapshot that later refills do not touch: the
  // user's rows, each open part's own copy in place of the row of its id,
  // then the copies whose id the user's rows lack.
  Rows rows() const { return rows_; }
  // The user's table alone, as set: what the library shows and saves. The
  // parts' own copies never enter it, so they neither push it past its bound
  // nor into the user's saved table.
  Rows userRows() const { return user_; }

  // Replaces every row and lets go of the parts' copies; an empty list
  // restores the built-in rows.
  void set(std::vector<records::Material> rows);

  // The row with this id, else the first row.
  records::Material lookup(std::string_view id) const;

  // Puts a project's own row in place of the row with its id, else at the
  // end, beside the user's rows. A row without an id is refused (returns
  // false).
  bool adopt(const records::Material& row);

  // Raised on every set and adopt, so memoised timings know to re-run.
  std::uint64_t revision() const { return revision_; }

 private:
  void remake();

  Rows user_;
  std::vector<records::Material> own_;
  Rows rows_;
  std::uint64_t revision_ = 0;
};

}  // namespace quorrel::tooling
