#include "app/model/json_io.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorrel::model {

namespace {

// Builds the value from parser events. Unlike the library's own builder it
// keeps a key index per open object of many keys, so an object of n keys
// costs O(n), and it stops at kMaxJsonDepth. A small object (a point, a
// record of a few fields) is searched key by key: an index for each of
// thousands of them costs more than it saves.
class Builder {
 public:
  explicit Builder(const JsonListLimits& limits = {}) : limits_(limits) {}

  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const std::exception&) { return false; }

  Json take() { return std::move(root_); }
  const JsonOverLimit& overLimit() const { return overLimit_; }

 private:
  static constexpr std::size_t kIndexFrom = 16;

  struct Frame {
    Json* container;
    std::unordered_map<std::string, std::size_t> index;  // objects of kIndexFrom keys or more
    std::string key;
    std::size_t maxItems = SIZE_MAX;  // arrays only
    std::string member;               // arrays only: the key they are a member of
  };

  // Where the object already holds the key, else its size.
  static std::size_t placeOf(Frame& f, Json::object_t& obj) {
    if (obj.size() < kIndexFrom) {
      for (std::size_t i = 0; i < obj.size(); ++i) {
        if (obj.begin()[i].first == f.key) return i;
      }
      return obj.size();
    }
    if (f.index.empty()) {
      for (std::size_t i = 0; i < obj.size(); ++i) f.index.emplace(obj.begin()[i].first, i);
    }
    const auto it = f.index.find(f.key);
    if (it != f.index.end()) return it->second;
    f.index.emplace(f.key, obj.size());
    return obj.size();
  }

  Json* insert(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.container->is_array()) {
      auto& arr = f.container->get_ref<Json::array_t&>();
      arr.push_back(std::move(v));
      return &arr.back();
    }
    auto& obj = f.container->get_ref<Json::object_t&>();
    if (const std::size_t at = placeOf(f, obj); at < obj.size()) {
      obj.begin()[at].second = std::move(v);
      return &obj.begin()[at].second;
    }
    // The vector's own emplace_back: ordered_map::emplace would search.
    obj.emplace_back(std::move(f.key), std::move(v));
    return &obj.back().second;
  }

  // False when the value would make an array longer than allowed.
  bool fits() {
    if (frames_.empty() || !frames_.back().container->is_array() ||
        frames_.back().container->size() < frames_.back().maxItems)
      return true;
    overLimit_.over = true;
    overLimit_.key = frames_.back().member;
    if (frames_.size() > 1 && frames_[frames_.size() - 2].container->is_object()) {
      const Json& holder = *frames_[frames_.size() - 2].container;
      const auto kind = holder.find("kind");
      if (kind != holder.end() && kind->is_string()) overLimit_.kind = kind->get<std::string>();
    }
    return false;
  }

  bool put(Json&& v) {
    if (!fits()) return false;
    insert(std::move(v));
    return true;
  }

  bool open(Json&& container) {
    if (static_cast<int>(frames_.size()) >= kMaxJsonDepth || !fits()) return false;
    const bool array = container.is_array();
    const std::size_t maxItems = array ? listLimit() : SIZE_MAX;
    std::string member = array && !frames_.empty() && frames_.back().container->is_object()
                             ? frames_.back().key
                             : std::string();
    Json* at = insert(std::move(container));
    frames_.push_back(Frame{at, {}, {}, maxItems, std::move(member)});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // The bound of an array about to open: its key's own when it is a member
  // of the outermost object, else the one for every other array.
  std::size_t listLimit() const {
    if (frames_.size() == 1 && frames_.front().container->is_object()) {
      for (const auto& [key, limit] : limits_.byTopKey) {
        if (key == frames_.front().key) return limit;
      }
    }
    return limits_.any;
  }

  Json root_;
  std::vector<Frame> frames_;
  const JsonListLimits& limits_;
  JsonOverLimit overLimit_;
};

}  // namespace

std::optional<Json> parseJsonText(std::string_view text) {
  JsonOverLimit over;
  return parseJsonText(text, JsonListLimits{}, over);
}

std::optional<Json> parseJsonText(std::string_view text, const JsonListLimits& limits, JsonOverLimit& over) {
  Builder builder(limits);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception&) {
    ok = false;
  }
  over = builder.overLimit();
  if (!ok) return std::nullopt;
  return builder.take();
}

std::string dumpCompact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dumpIndented(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json jsonNumber(double value) {
  if (!std::isfinite(value)) return Json(nullptr);
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (std::fabs(value) < kExact && value == std::trunc(value)) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

}  // namespace quorrel::model
