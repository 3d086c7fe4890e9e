#pragma once
// Keys of a stored record that this version does not know. They are kept as
// read and written back, so a file from a newer version loses nothing.

#include <nlohmann/json.hpp>

namespace quorrel::records {

// An object of the unknown keys in file order, or null when there are none.
using Extras = nlohmann::ordered_json;

}  // namespace quorrel::records
