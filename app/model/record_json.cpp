/*
 * Converts the quote's stored records between JSON and the `records` structs, with a reader and a
 * writer for each kind of record. A reader wraps the JSON object in `Fields`, which copies values
 * of the expected form into the struct, holds numbers to a range and notes which keys it used; the
 * unused keys go into the record's `extra`. A writer starts an `Out` from that `extra` and sets
 * the known keys over it, so data that was not understood can outlast a read and a write. Larger
 * records call the readers and writers of their parts: a setup goes through its machine and
 * layers, a layer through its tool, features and operations. Readers return no value when
 * something they require is missing, and the caller decides whether that drops one part or refuses
 * the whole record.
 */
#include "app/model/record_json.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/base/numbers.h"
#include "app/base/text.h"
#include "app/model/ids.h"
#include "app/model/layer_palette.h"
#include "app/model/number_meanings.h"
#include "app/tooling/catalog.h"

namespace quorrel::model {

namespace {

// A whole number from a stored number; huge values are held to the int range.
int toInt(double v) {
  // Both bounds are tested before the cast because converting a double outside the int range is
  // undefined behaviour. With a 32-bit int, 3e9 gives 2147483647. A NaN would pass both tests, so
  // callers check isFiniteNumber first.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(base::roundHalfUp(v));
}

// Integers and fractions both count as numbers here. The is_number test must come first, because
// get<double>() throws on a string, an array or an object.
bool isFiniteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// A number read means what the same number typed in its box means: `rule`
// gives what the box stores, none being null.
template <class T, class Rule>
void meantAsTyped(records::Opt<T>& v, Rule rule) {
  // Only a real number goes through the rule. A field that is missing or null stays as it is, so a
  // missing key is not turned into a null on the next write.
  if (!v.hasValue()) return;
  const std::optional<double> m = rule(static_cast<double>(v.value()));
  v = m ? records::Opt<T>(static_cast<T>(*m)) : records::Opt<T>::null();
}

// Reads the keys of one stored object. Each reader fills its field and marks
// the key as read only when the value has the expected form; rest() gives
// every key that was not read, in file order.
class Fields {
 public:
  // The caller must have checked that `obj` is an object, since get_ref throws on any other type.
  // Only a reference is kept, so the JSON must outlive this reader and must not change while it is
  // in use.
  explicit Fields(const Json& obj) : obj_(obj.get_ref<const Json::object_t&>()), used_(obj_.size(), false) {}

  // Looks without marking the key as read. A caller that uses the value must call take() itself,
  // or the key also ends up in rest(). The pointer refers into the stored object.
  const Json* get(std::string_view key) const {
    const std::size_t i = indexOf(key);
    return i < obj_.size() ? &obj_.begin()[i].second : nullptr;
  }
  // Marking a key that the object lacks does nothing.
  void take(std::string_view key) {
    const std::size_t i = indexOf(key);
    if (i < obj_.size()) used_[i] = true;
  }

  // Numbers are held to their range.
  void num(std::string_view key, double& out, NumberRange range) {
    // A value of the wrong type changes neither `out` nor the mark. The field keeps the value it
    // had before the call, which is how defaults set beforehand survive, and the stored value goes
    // to rest().
    if (const Json* v = get(key); v && isFiniteNumber(*v)) {
      out = range.hold(v->get<double>());
      take(key);
    }
  }
  // Null is not a number, so here it counts as not understood and stays among the unread keys. Use
  // numOrNull where null is a proper value of the field.
  void num(std::string_view key, std::optional<double>& out, NumberRange range) {
    if (const Json* v = get(key); v && isFiniteNumber(*v)) {
      out = range.hold(v->get<double>());
      take(key);
    }
  }
  // A number or null, both read; null gives nothing.
  void numOrNull(std::string_view key, std::optional<double>& out, NumberRange range) {
    // Null and a missing key both leave no number when `out` starts empty, but only null is marked
    // as read. A wrong type falls through to num(), which leaves it unread.
    if (const Json* v = get(key); v && v->is_null()) {
      out.reset();
      take(key);
    } else {
      num(key, out, range);
    }
  }
  // Opt has three states: missing, null and a number. All three survive here, because a missing
  // key leaves `out` alone while a stored null becomes Opt's own null.
  void num(std::string_view key, records::Opt<double>& out, NumberRange range) {
    if (const Json* v = get(key); v && v->is_null()) {
      out = records::Opt<double>::null();
      take(key);
    } else if (v && isFiniteNumber(*v)) {
      out = range.hold(v->get<double>());
      take(key);
    }
  }
  // The number is held to its range first and rounded afterwards, so a stored fraction such as 3.2
  // is still read, as 3, and the key counts as read.
  void integer(std::string_view key, int& out, NumberRange range) {
    if (const Json* v = get(key); v && isFiniteNumber(*v)) {
      out = toInt(range.hold(v->get<double>()));
      take(key);
    }
  }
  void integer(std::string_view key, std::optional<int>& out, NumberRange range) {
    if (const Json* v = get(key); v && isFiniteNumber(*v)) {
      out = toInt(range.hold(v->get<double>()));
      take(key);
    }
  }
  void integer(std::string_view key, records::Opt<int>& out, NumberRange range) {
    if (const Json* v = get(key); v && v->is_null()) {
      out = records::Opt<int>::null();
      take(key);
    } else if (v && isFiniteNumber(*v)) {
      out = toInt(range.hold(v->get<double>()));
      take(key);
    }
  }
  // Only true and false are accepted. A stored 0, 1 or "true" leaves the flag as it was and the
  // key unread.
  void flag(std::string_view key, bool& out) {
    if (const Json* v = get(key); v && v->is_boolean()) {
      out = v->get<bool>();
      take(key);
    }
  }
  void flag(std::string_view key, std::optional<bool>& out) {
    if (const Json* v = get(key); v && v->is_boolean()) {
      out = v->get<bool>();
      take(key);
    }
  }
  // Takes the string at its full length. Text that needs a limit goes through label() or id().
  void text(std::string_view key, std::string& out) {
    if (const Json* v = get(key); v && v->is_string()) {
      out = v->get<std::string>();
      take(key);
    }
  }
  void text(std::string_view key, std::optional<std::string>& out) {
    if (const Json* v = get(key); v && v->is_string()) {
      out = v->get<std::string>();
      take(key);
    }
  }
  // A text the user reads, cut to `maxChars` characters.
  void label(std::string_view key, std::string& out, std::size_t maxChars = kMaxNameChars) {
    // A text that is cut still counts as read, so the part beyond the limit is not kept in rest()
    // and is gone after the next write.
    if (const Json* v = get(key); v && v->is_string()) {
      out = base::cutText(v->get_ref<const std::string&>(), maxChars);
      take(key);
    }
  }
  void label(std::string_view key, std::optional<std::string>& out, std::size_t maxChars = kMaxNameChars) {
    if (const Json* v = get(key); v && v->is_string()) {
      out = base::cutText(v->get_ref<const std::string&>(), maxChars);
      take(key);
    }
  }
  // An id or a kind's name: the program makes them a few dozen letters
  // long, so a longer one is cut like a label.
  void id(std::string_view key, std::string& out) { label(key, out, kMaxIdChars); }
  void id(std::string_view key, std::optional<std::string>& out) { label(key, out, kMaxIdChars); }
  // `fromName` must return an optional. For a name it does not know, the field keeps its value and
  // the key stays unread, so the unknown name is carried in the record's `extra`.
  template <class E, class FromName>
  void name(std::string_view key, E& out, FromName fromName) {
    if (const Json* v = get(key); v && v->is_string()) {
      if (auto e = fromName(v->get_ref<const std::string&>())) {
        out = *e;
        take(key);
      }
    }
  }
  // With an optional field an unknown name can survive a round trip. If a mill operation's "cut"
  // has an unknown name, `cut` stays empty, the text sits in `extra`, and millOpToJson writes no
  // "cut" over it.
  template <class E, class FromName>
  void name(std::string_view key, std::optional<E>& out, FromName fromName) {
    if (const Json* v = get(key); v && v->is_string()) {
      if (auto e = fromName(v->get_ref<const std::string&>())) {
        out = *e;
        take(key);
      }
    }
  }
  // Hands the whole nested value to `parse`. If that refuses it, the field keeps its value and the
  // nested JSON stays unread in one piece, to be carried in the outer record's `extra`.
  template <class T, class Parse>
  void record(std::string_view key, std::optional<T>& out, Parse parse) {
    if (const Json* v = get(key)) {
      if (auto r = parse(*v)) {
        out = std::move(*r);
        take(key);
      }
    }
  }
  void point(std::string_view key, records::Point& out) {
    if (const Json* v = get(key)) {
      if (auto p = pointFromJson(*v)) {
        out = *p;
        take(key);
      }
    }
  }
  void point(std::string_view key, std::optional<records::Point>& out) { record(key, out, pointFromJson); }
  // The list is replaced as a whole or not at all: pointsFromJson refuses an array with one bad
  // point, and `out` then keeps its former points.
  void points(std::string_view key, std::vector<records::Point>& out) {
    if (const Json* v = get(key)) {
      if (auto p = pointsFromJson(*v)) {
        out = std::move(*p);
        take(key);
      }
    }
  }
  void points(std::string_view key, std::optional<std::vector<records::Point>>& out) {
    record(key, out, pointsFromJson);
  }

  bool has(std::string_view key) const { return get(key) != nullptr; }
  // Tells whether a reader accepted the value, not just whether the key is there. Callers use it
  // after a read to enforce required keys: "r": "5" is present but not taken.
  bool isTaken(std::string_view key) const {
    const std::size_t i = indexOf(key);
    return i < obj_.size() && used_[i];
  }

  // The keys not read, or null when every key was read.
  records::Extras rest() const {
    // Call this after the last read, because keys taken later would still be in the result. A
    // record whose keys were all read gets a null `extra` instead of an empty object.
    records::Extras out;
    for (std::size_t i = 0; i < obj_.size(); ++i) {
      if (used_[i]) continue;
      if (out.is_null()) out = records::Extras::object();
      // The key is appended straight to the underlying sequence, which keeps the stored order and
      // skips a search for a key that cannot be there yet.
      out.get_ref<records::Extras::object_t&>().emplace_back(obj_.begin()[i].first, obj_.begin()[i].second);
    }
    return out;
  }

 private:
  // A linear search that returns the object's size when the key is not found. Callers compare the
  // result with size() before they index with it.
  std::size_t indexOf(std::string_view key) const {
    for (std::size_t i = 0; i < obj_.size(); ++i) {
      if (obj_.begin()[i].first == key) return i;
    }
    return obj_.size();
  }

  // `obj_` must stay declared before `used_`. Members are initialised in declaration order, and
  // the length of `used_` is taken from `obj_`. Entry i of `used_` belongs to member i of the
  // object.
  const Json::object_t& obj_;
  std::vector<bool> used_;
};

// Writes one object over the keys that were not understood.
class Out {
 public:
  // Works on a copy of `extra`, so the record is left unchanged. A null `extra`, meaning that
  // nothing was left over, starts an empty object.
  explicit Out(const records::Extras& extra) : j_(extra.is_object() ? extra : Json::object()) {}

  // Replaces a key of the same name that came from `extra`. A field that is written therefore wins
  // over a leftover value, and a field that is skipped lets the leftover through.
  void set(const char* key, Json v) { j_[key] = std::move(v); }
  void num(const char* key, double v) { set(key, jsonNumber(v)); }
  // An empty optional writes no key. Compare numOrNull, which writes the key in both cases.
  void num(const char* key, const std::optional<double>& v) {
    if (v) num(key, *v);
  }
  // The key appears even without a number, as null. A record that lacked the key when it was read
  // therefore gains an explicit null when it is written.
  void numOrNull(const char* key, const std::optional<double>& v) {
    set(key, v ? jsonNumber(*v) : Json(nullptr));
  }
  template <class T>
  void opt(const char* key, const records::Opt<T>& v) {
    // Mirrors the three states of Opt: a number is written as a number, null as null, and a
    // missing value writes nothing.
    if (v.hasValue()) {
      set(key, jsonNumber(static_cast<double>(v.value())));
    } else if (v.isNull()) {
      set(key, Json(nullptr));
    }
  }
  void integer(const char* key, int v) { set(key, Json(v)); }
  void integer(const char* key, const std::optional<int>& v) {
    if (v) integer(key, *v);
  }
  void flag(const char* key, bool v) { set(key, Json(v)); }
  void flag(const char* key, const std::optional<bool>& v) {
    if (v) flag(key, *v);
  }
  void text(const char* key, const std::string& v) { set(key, Json(v)); }
  void text(const char* key, const std::optional<std::string>& v) {
    if (v) text(key, *v);
  }
  // A bare C string would fit this overload, the std::string one and the optional one equally
  // well, and the call would not compile. Wrap such a value in a string_view first, as shapeToJson
  // does.
  void text(const char* key, std::string_view v) { set(key, Json(std::string(v))); }
  void point(const char* key, const records::Point& p) { set(key, pointToJson(p)); }
  void point(const char* key, const std::optional<records::Point>& p) {
    if (p) point(key, *p);
  }
  void points(const char* key, const std::vector<records::Point>& p) { set(key, pointsToJson(p)); }
  void points(const char* key, const std::optional<std::vector<records::Point>>& p) {
    if (p) points(key, *p);
  }

  // Moves the object out, so call it once and as the last step. The writer holds nothing usable
  // afterwards.
  Json done() { return std::move(j_); }

 private:
  Json j_;
};

// Kind and geometry of a shape; `withIdentity` adds id, page and group (a
// stock shape) and leaves them out for the shape of a feature.
std::optional<records::SketchShape> shapeFromJson(const Json& j, bool withIdentity) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::SketchShape s;
  // The kind is read by hand because it decides which other keys are required. Without a known
  // kind there is no shape, so the reader stops before it looks at any geometry.
  const Json* kind = f.get("kind");
  if (!kind || !kind->is_string()) return std::nullopt;
  const auto k = records::shapeKindFromName(kind->get<std::string>());
  if (!k) return std::nullopt;
  s.kind = *k;
  f.take("kind");
  // Reads a point that the shape cannot do without. The test uses isTaken, so a point that is
  // present but malformed fails in the same way as a missing one.
  auto need = [&](const char* key, records::Point& out) {
    f.point(key, out);
    return f.isTaken(key);
  };
  bool ok = true;
  switch (s.kind) {
    case records::ShapeKind::Line:
    case records::ShapeKind::Box:
      ok = need("a", s.a) && need("b", s.b);
      break;
    case records::ShapeKind::Circle:
      ok = need("c", s.c);
      // The radius is read even when the centre failed, and both results are joined below. A
      // circle needs both; nothing is returned if either is missing.
      f.num("r", s.r, kPageLength);
      ok = ok && f.isTaken("r");
      break;
    case records::ShapeKind::Arc:
      ok = need("a", s.a) && need("m", s.m) && need("b", s.b);
      break;
    case records::ShapeKind::Point:
      ok = need("p", s.p);
      break;
    case records::ShapeKind::Poly:
      f.points("pts", s.pts);
      ok = f.isTaken("pts");
      // Unlike the points, "closed" may be missing; the shape then keeps the value a new
      // SketchShape starts with. An empty "pts" array is accepted as well.
      f.flag("closed", s.closed);
      break;
  }
  if (!ok) return std::nullopt;
  // For the shape of a feature these three keys are not read, so if they are stored they land in
  // `extra`. shapeToJson with the same setting does not write them either, and they come back
  // unchanged.
  if (withIdentity) {
    f.id("id", s.id);
    f.integer("page", s.page, kPage);
    f.id("group", s.group);
  }
  s.extra = f.rest();
  return s;
}

Json shapeToJson(const records::SketchShape& s, bool withIdentity) {
  // Pass the same `withIdentity` here as when reading. Only the points that belong to the kind are
  // written; values left in the other members of the struct are not stored.
  Out o(s.extra);
  if (withIdentity) {
    o.text("id", s.id);
    o.integer("page", s.page);
    o.text("group", s.group);
  }
  o.text("kind", std::string_view(records::shapeKindName(s.kind)));
  switch (s.kind) {
    case records::ShapeKind::Line:
    case records::ShapeKind::Box:
      o.point("a", s.a);
      o.point("b", s.b);
      break;
    case records::ShapeKind::Circle:
      o.point("c", s.c);
      o.num("r", s.r);
      break;
    case records::ShapeKind::Arc:
      o.point("a", s.a);
      o.point("m", s.m);
      o.point("b", s.b);
      break;
    case records::ShapeKind::Point:
      o.point("p", s.p);
      break;
    case records::ShapeKind::Poly:
      o.points("pts", s.pts);
      o.flag("closed", s.closed);
      break;
  }
  return o.done();
}

// Gives the two-argument reader the one-argument form that Fields::record calls.
std::optional<records::SketchShape> featureShapeFromJson(const Json& j) { return shapeFromJson(j, false); }

std::optional<records::CuttingEntry> cuttingEntryFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::CuttingEntry e;
  f.num("sfm", e.sfm, kSurfaceSpeed);
  // The surface speed is the one required value. Without it the entry is refused, and
  // materialFromJson then refuses the whole material. The two chip load values may be missing and
  // keep their initial values.
  if (!f.isTaken("sfm")) return std::nullopt;
  f.num("chipLoad", e.chipLoad, kChipLoad);
  f.num("chipLoadPctOfDia", e.chipLoadPctOfDia, kPercent);
  e.extra = f.rest();
  return e;
}

Json cuttingEntryToJson(const records::CuttingEntry& e) {
  Out o(e.extra);
  o.num("sfm", e.sfm);
  o.num("chipLoad", e.chipLoad);
  o.num("chipLoadPctOfDia", e.chipLoadPctOfDia);
  return o.done();
}

std::optional<records::Turning> turningFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Turning t;
  // Pairs each key with the field it fills and its allowed range, so that one loop reads and
  // checks them all. The pointers refer to the local `t`, which must outlive the loop. A key added
  // here also needs a line in turningToJson.
  const std::tuple<const char*, double*, NumberRange> keys[] = {
      {"sfm", &t.sfm, kSurfaceSpeed},
      {"roughIpr", &t.roughIpr, kChipLoad},
      {"finishSfm", &t.finishSfm, kSurfaceSpeed},
      {"finishIpr", &t.finishIpr, kChipLoad},
      {"boreSfm", &t.boreSfm, kSurfaceSpeed},
      {"boreRoughIpr", &t.boreRoughIpr, kChipLoad},
      {"boreFinishSfm", &t.boreFinishSfm, kSurfaceSpeed},
      {"boreFinishIpr", &t.boreFinishIpr, kChipLoad},
  };
  for (const auto& [key, field, range] : keys) {
    f.num(key, *field, range);
    // A partial record would time as zero; the lathe defaults serve better.
    if (!f.isTaken(key)) return std::nullopt;
  }
  t.extra = f.rest();
  return t;
}

Json turningToJson(const records::Turning& t) {
  Out o(t.extra);
  o.num("sfm", t.sfm);
  o.num("roughIpr", t.roughIpr);
  o.num("finishSfm", t.finishSfm);
  o.num("finishIpr", t.finishIpr);
  o.num("boreSfm", t.boreSfm);
  o.num("boreRoughIpr", t.boreRoughIpr);
  o.num("boreFinishSfm", t.boreFinishSfm);
  o.num("boreFinishIpr", t.boreFinishIpr);
  return o.done();
}

}  // namespace

// ---------------------------------------------------------------------------
// Points

std::optional<records::Point> pointFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto x = j.find("x");
  const auto y = j.find("y");
  // Both coordinates must be finite numbers, so {"x": 1} is refused instead of being given y = 0.
  // A value outside the page range is moved to the nearest limit and the point is kept.
  if (x == j.end() || y == j.end() || !isFiniteNumber(*x) || !isFiniteNumber(*y)) return std::nullopt;
  return records::Point{kPageCoord.hold(x->get<double>()), kPageCoord.hold(y->get<double>())};
}

Json pointToJson(const records::Point& p) {
  // A point has no `extra`: other keys of a stored point, such as a "z", are lost on the first
  // read and write.
  Json j = Json::object();
  j["x"] = jsonNumber(p.x);
  j["y"] = jsonNumber(p.y);
  return j;
}

std::optional<std::vector<records::Point>> pointsFromJson(const Json& j) {
  // An empty array gives an empty list, which is not the same as no value. No value means the JSON
  // was no array or held a bad point.
  if (!j.is_array()) return std::nullopt;
  std::vector<records::Point> out;
  out.reserve(j.size());
  for (const Json& e : j) {
    auto p = pointFromJson(e);
    // One bad point refuses the whole list. Skipping it would join its two neighbours and quietly
    // change the outline.
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

Json pointsToJson(const std::vector<records::Point>& pts) {
  Json j = Json::array();
  for (const records::Point& p : pts) j.push_back(pointToJson(p));
  return j;
}

// ---------------------------------------------------------------------------
// Tools, machines, materials

std::optional<records::PortSpec> portSpecFromJson(const Json& j) {
  // Any object is accepted, even an empty one. No key is required, and what is missing keeps the
  // initial value of a new PortSpec.
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::PortSpec p;
  f.label("label", p.label);
  f.label("thread", p.thread);
  f.num("threadDia", p.threadDia, kToolSize);
  f.num("pitch", p.pitch, kPitch);
  f.num("depth", p.depth, kLength);
  f.num("threadDepth", p.threadDepth, kLength);
  p.extra = f.rest();
  return p;
}

Json portSpecToJson(const records::PortSpec& p) {
  Out o(p.extra);
  o.text("label", p.label);
  o.text("thread", p.thread);
  o.num("threadDia", p.threadDia);
  o.num("pitch", p.pitch);
  o.num("depth", p.depth);
  o.num("threadDepth", p.threadDepth);
  return o.done();
}

std::optional<records::Tool> toolFromJson(const Json& j) {
  // This is the only way the reader fails. layerFromJson relies on that: it checks for an object
  // first and then uses the result without testing it. A new reason to refuse a tool must be
  // handled there too.
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Tool t;
  f.id("id", t.id);
  f.label("name", t.name);
  t.type = records::ToolType::Other;  // no type stored: claim none
  if (const Json* v = f.get("type"); v && v->is_string()) {
    // Read by hand instead of with name(), because toolTypeFromName gives a plain type and answers
    // Other for text it does not know. The text itself is then kept in `otherType`, so an unknown
    // type is not lost.
    t.type = records::toolTypeFromName(v->get_ref<const std::string&>());
    if (t.type == records::ToolType::Other)
      t.otherType = base::cutText(v->get_ref<const std::string&>(), kMaxNameChars);
    f.take("type");
  }
  f.num("diameter", t.diameter, kToolSize);
  f.integer("flutes", t.flutes, kFlutes);
  f.num("pitch", t.pitch, kPitch);
  f.num("tipAngle", t.tipAngle, kAngle);
  f.record("port", t.port, portSpecFromJson);
  f.name("feedMode", t.feedMode, records::feedModeFromName);
  f.name("grade", t.grade, records::gradeFromName);
  f.flag("saved", t.saved);
  t.extra = f.rest();
  return t;
}

Json toolToJson(const records::Tool& t) {
  Out o(t.extra);
  o.text("id", t.id);
  o.text("name", t.name);
  // A tool read without a type has type Other and an empty `otherType`. Writing no "type" then
  // keeps the record without one, and a stored value that was not a string comes back from
  // `extra`.
  if (t.type != records::ToolType::Other || !t.otherType.empty()) o.text("type", records::toolTypeText(t));
  o.num("diameter", t.diameter);
  o.integer("flutes", t.flutes);
  o.num("pitch", t.pitch);
  o.num("tipAngle", t.tipAngle);
  if (t.port) o.set("port", portSpecToJson(*t.port));
  if (t.feedMode) o.text("feedMode", records::feedModeName(*t.feedMode));
  if (t.grade) o.text("grade", records::gradeName(*t.grade));
  o.flag("saved", t.saved);
  return o.done();
}

std::optional<records::Machine> machineFromJson(const Json& j) {
  // Fails only for JSON that is no object. setupFromJson uses the result without testing it on the
  // strength of this.
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Machine m;
  f.id("id", m.id);
  f.label("name", m.name);
  // The type must be read before the default machine is looked up below. An unknown or missing
  // type leaves the initial type of a new Machine, and the limits then come from the default
  // machine of that type.
  f.name("type", m.type, records::machineTypeFromName);
  // Limits the record lacks come from the default machine of its type, so a
  // hand-made machine still times like a real one.
  const records::Machine& base = tooling::defaultMachineFor(m.type);
  // These copies must come before the reads that follow. A stored limit then replaces the default,
  // and a missing or malformed one leaves it standing.
  m.toolChangeSec = base.toolChangeSec;
  m.rapidXY = base.rapidXY;
  m.rapidZ = base.rapidZ;
  m.maxRpm = base.maxRpm;
  m.maxFeed = base.maxFeed;
  m.clearanceHeight = base.clearanceHeight;
  m.minRapidMoveSec = base.minRapidMoveSec;
  f.num("toolChangeSec", m.toolChangeSec, kSeconds);
  f.num("rapidXY", m.rapidXY, kFeedRate);
  f.num("rapidZ", m.rapidZ, kFeedRate);
  f.num("maxRpm", m.maxRpm, kRpm);
  f.num("maxFeed", m.maxFeed, kFeedRate);
  f.num("clearanceHeight", m.clearanceHeight, kLength);
  f.num("minRapidMoveSec", m.minRapidMoveSec, kSeconds);
  f.numOrNull("hourlyRate", m.hourlyRate, kHourlyRate);
  // The dwell, the tool change position and the two pauses are not taken from the default machine.
  // If missing, they keep what a new Machine starts with.
  f.num("tapDwellSec", m.tapDwellSec, kSeconds);
  f.num("toolChangeXY", m.toolChangeXY, kSignedLength);
  f.num("toolChangeZ", m.toolChangeZ, kSignedLength);
  f.num("peckPauseSec", m.peckPauseSec, kSeconds);
  f.num("chipBreakPauseSec", m.chipBreakPauseSec, kSeconds);
  f.flag("saved", m.saved);
  m.extra = f.rest();
  return m;
}

Json machineToJson(const records::Machine& m) {
  Out o(m.extra);
  o.text("id", m.id);
  o.text("name", m.name);
  o.text("type", records::machineTypeName(m.type));
  o.num("toolChangeSec", m.toolChangeSec);
  o.num("rapidXY", m.rapidXY);
  o.num("rapidZ", m.rapidZ);
  o.num("maxRpm", m.maxRpm);
  o.num("maxFeed", m.maxFeed);
  o.num("clearanceHeight", m.clearanceHeight);
  o.num("minRapidMoveSec", m.minRapidMoveSec);
  o.numOrNull("hourlyRate", m.hourlyRate);
  o.num("tapDwellSec", m.tapDwellSec);
  o.num("toolChangeXY", m.toolChangeXY);
  o.num("toolChangeZ", m.toolChangeZ);
  o.num("peckPauseSec", m.peckPauseSec);
  o.num("chipBreakPauseSec", m.chipBreakPauseSec);
  o.flag("saved", m.saved);
  return o.done();
}

std::optional<records::Material> materialFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Material m;
  f.id("id", m.id);
  f.label("name", m.name);
  // Both must be stored as strings. A numeric id such as 12 counts as missing, and the material is
  // refused.
  if (!f.isTaken("id") || !f.isTaken("name")) return std::nullopt;
  f.flag("placeholder", m.placeholder);
  const Json* cutting = f.get("cutting");
  if (!cutting || !cutting->is_object()) return std::nullopt;
  {
    // A second reader for the nested object, with its own marks. Its leftover keys go to
    // `cutting.extra` and not to the material's `extra`, so each returns to the level it came
    // from.
    Fields c(*cutting);
    const std::pair<const char*, records::CuttingEntry*> entries[] = {
        {"facemill", &m.cutting.facemill}, {"endmill", &m.cutting.endmill}, {"drill", &m.cutting.drill}};
    for (const auto& [key, entry] : entries) {
      const Json* v = c.get(key);
      auto e = v ? cuttingEntryFromJson(*v) : std::nullopt;
      // All three entries are required; a material that lacks a usable one is refused as a whole.
      if (!e) return std::nullopt;
      *entry = std::move(*e);
      c.take(key);
    }
    m.cutting.extra = c.rest();
  }
  // Marked only now that the nested object has been read in full. Otherwise the whole of "cutting"
  // would also be copied into the material's `extra`.
  f.take("cutting");
  // Optional, unlike "cutting". A turning record that lacks one of its speeds or feeds leaves
  // `turning` empty but stays in `extra`, and materialToJson writes it back as it was.
  f.record("turning", m.turning, turningFromJson);
  f.num("tapSfm", m.tapSfm, kSurfaceSpeed);
  m.extra = f.rest();
  return m;
}

std::vector<records::Material> materialRowsFromJson(const Json& list) {
  std::vector<records::Material> rows;
  if (!list.is_array()) return rows;
  for (const Json& e : list) {
    // A row that cannot be read is left out of the list and its JSON is not kept. The other rows
    // stay in their order.
    if (auto m = materialFromJson(e)) rows.push_back(std::move(*m));
  }
  // Runs once on the finished list, so the ids of rows that were left out play no part in it.
  keepListIdsApart(rows, "custom");
  return rows;
}

Json materialToJson(const records::Material& m) {
  Out o(m.extra);
  o.text("id", m.id);
  o.text("name", m.name);
  o.flag("placeholder", m.placeholder);
  // The nested object has its own leftovers, so it gets its own writer, and its finished JSON is
  // then set as one value of the material.
  Out c(m.cutting.extra);
  c.set("facemill", cuttingEntryToJson(m.cutting.facemill));
  c.set("endmill", cuttingEntryToJson(m.cutting.endmill));
  c.set("drill", cuttingEntryToJson(m.cutting.drill));
  o.set("cutting", c.done());
  if (m.turning) o.set("turning", turningToJson(*m.turning));
  o.num("tapSfm", m.tapSfm);
  return o.done();
}

// ---------------------------------------------------------------------------
// Page records

std::optional<records::Calibration> calibrationFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Calibration c;
  f.point("a", c.a);
  f.point("b", c.b);
  // The two end points are required, since they are what the calibration is drawn from. The length
  // and the scale may be missing and keep their initial values.
  if (!f.isTaken("a") || !f.isTaken("b")) return std::nullopt;
  f.num("trueInches", c.trueInches, kTrueLength);
  f.num("ppi", c.ppi, kScale);
  c.extra = f.rest();
  return c;
}

Json calibrationToJson(const records::Calibration& c) {
  Out o(c.extra);
  o.point("a", c.a);
  o.point("b", c.b);
  o.num("trueInches", c.trueInches);
  o.num("ppi", c.ppi);
  return o.done();
}

std::optional<records::DetailView> detailViewFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::DetailView v;
  f.id("id", v.id);
  f.integer("page", v.page, kPage);
  // The corners are taken as stored and may come in either order: nothing here swaps x0 with x1 or
  // y0 with y1. Each is only held to the page range.
  f.num("x0", v.x0, kPageCoord);
  f.num("y0", v.y0, kPageCoord);
  f.num("x1", v.x1, kPageCoord);
  f.num("y1", v.y1, kPageCoord);
  f.num("trueInches", v.trueInches, kTrueLength);
  f.num("ppi", v.ppi, kScale);
  v.extra = f.rest();
  return v;
}

Json detailViewToJson(const records::DetailView& v) {
  Out o(v.extra);
  o.text("id", v.id);
  o.integer("page", v.page);
  o.num("x0", v.x0);
  o.num("y0", v.y0);
  o.num("x1", v.x1);
  o.num("y1", v.y1);
  o.num("trueInches", v.trueInches);
  o.num("ppi", v.ppi);
  return o.done();
}

std::optional<records::SketchShape> sketchShapeFromJson(const Json& j) { return shapeFromJson(j, true); }
Json sketchShapeToJson(const records::SketchShape& s) { return shapeToJson(s, true); }

// ---------------------------------------------------------------------------
// Layer parts

std::optional<records::Centerline> centerlineFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Centerline c;
  f.point("a", c.a);
  f.point("b", c.b);
  // The line needs both ends. If one is missing, setupFromJson leaves the setup without a
  // centerline and keeps the stored JSON in the setup's `extra`.
  if (!f.isTaken("a") || !f.isTaken("b")) return std::nullopt;
  f.integer("page", c.page, kPage);
  f.name("spindle", c.spindle, records::spindleFromName);
  c.extra = f.rest();
  return c;
}

Json centerlineToJson(const records::Centerline& c) {
  Out o(c.extra);
  o.integer("page", c.page);
  o.point("a", c.a);
  o.point("b", c.b);
  if (c.spindle) o.text("spindle", records::spindleName(*c.spindle));
  return o.done();
}

std::optional<records::StockBox> stockBoxFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::StockBox b;
  f.point("a", b.a);
  f.point("b", b.b);
  if (!f.isTaken("a") || !f.isTaken("b")) return std::nullopt;
  b.extra = f.rest();
  return b;
}

Json stockBoxToJson(const records::StockBox& b) {
  Out o(b.extra);
  o.point("a", b.a);
  o.point("b", b.b);
  return o.done();
}

std::optional<records::LatheOp> latheOpFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::LatheOp op;
  f.name("cycle", op.cycle, records::latheCycleFromName);
  f.num("doc", op.doc, kLength);
  f.num("finishAllowance", op.finishAllowance, kLength);
  f.integer("passes", op.passes, kCount);
  // Applied whether or not the key was stored, so the starting value goes through the same rule as
  // a number that was read.
  op.passes = static_cast<int>(passCountOf(op.passes));
  // Refused if either corner is missing. The operation is still read, only without a stock box.
  f.record("stock", op.stock, stockBoxFromJson);
  f.points("stockOutline", op.stockOutline);
  f.point("stockZero", op.stockZero);
  f.points("coreOutline", op.coreOutline);
  f.points("profile", op.profile);
  f.id("follows", op.follows);
  f.point("faceAt", op.faceAt);
  f.flag("undercuts", op.undercuts);
  f.flag("contourPass", op.contourPass);
  f.flag("inside", op.inside);
  f.num("threadPitch", op.threadPitch, kPitch);
  f.integer("threadPasses", op.threadPasses, kCount);
  // Must follow the read above. A number the rule has no count for becomes null, which
  // latheOpToJson writes as null; a missing key stays missing.
  meantAsTyped(op.threadPasses, typedPassCountOf);
  f.flag("transfer", op.transfer);
  f.num("transferSec", op.transferSec, kSeconds);
  op.extra = f.rest();
  return op;
}

Json latheOpToJson(const records::LatheOp& op) {
  Out o(op.extra);
  o.text("cycle", records::latheCycleName(op.cycle));
  o.num("doc", op.doc);
  o.num("finishAllowance", op.finishAllowance);
  o.integer("passes", op.passes);
  if (op.stock) o.set("stock", stockBoxToJson(*op.stock));
  o.points("stockOutline", op.stockOutline);
  o.point("stockZero", op.stockZero);
  o.points("coreOutline", op.coreOutline);
  o.points("profile", op.profile);
  o.text("follows", op.follows);
  o.point("faceAt", op.faceAt);
  o.flag("undercuts", op.undercuts);
  o.flag("contourPass", op.contourPass);
  o.flag("inside", op.inside);
  o.num("threadPitch", op.threadPitch);
  o.opt("threadPasses", op.threadPasses);
  o.flag("transfer", op.transfer);
  o.num("transferSec", op.transferSec);
  return o.done();
}

std::optional<records::MillOp> millOpFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::MillOp op;
  f.name("cut", op.cut, records::millCutFromName);
  f.num("stockToLeave", op.stockToLeave, kSignedLength);
  f.num("stepoverPct", op.stepoverPct, kPercent);
  f.num("stepover", op.stepover, kLength);
  f.num("linkPct", op.linkPct, kPercent);
  f.flag("chipThin", op.chipThin);
  f.integer("sidePasses", op.sidePasses, kCount);
  // Only a count that is present is put through the rule, so an operation without "sidePasses"
  // stays without it and none is written. "finishPasses" below is only rounded and held to its
  // range.
  if (op.sidePasses) op.sidePasses = static_cast<int>(passCountOf(*op.sidePasses));
  f.integer("finishPasses", op.finishPasses, kCount);
  f.flag("flip", op.flip);
  f.name("entry", op.entry, records::millEntryFromName);
  f.num("plungePct", op.plungePct, kPercent);
  f.num("rampDeg", op.rampDeg, kAngle);
  f.num("leadIn", op.leadIn, kLength);
  // Their boxes take only a number above 0: a 0 leaves the default.
  for (std::optional<double>* v : {&op.stepoverPct, &op.stepover, &op.plungePct, &op.rampDeg})
    *v = overrideOf(*v);
  // A 0 dropped by the loop above was already marked as read, so it is not in `extra`. Storing
  // "stepoverPct": 0 therefore ends with no such key after the next write.
  op.extra = f.rest();
  return op;
}

Json millOpToJson(const records::MillOp& op) {
  Out o(op.extra);
  // Written only when set, which lets an unknown name kept in `extra` come back. As soon as `cut`
  // has a value, that value replaces the leftover text.
  if (op.cut) o.text("cut", records::millCutName(*op.cut));
  o.num("stockToLeave", op.stockToLeave);
  o.num("stepoverPct", op.stepoverPct);
  o.num("stepover", op.stepover);
  o.num("linkPct", op.linkPct);
  o.flag("chipThin", op.chipThin);
  o.integer("sidePasses", op.sidePasses);
  o.integer("finishPasses", op.finishPasses);
  o.flag("flip", op.flip);
  if (op.entry) o.text("entry", records::millEntryName(*op.entry));
  o.num("plungePct", op.plungePct);
  o.num("rampDeg", op.rampDeg);
  o.num("leadIn", op.leadIn);
  return o.done();
}

std::optional<records::AutoFace> autoFaceFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::AutoFace a;
  f.name("dir", a.dir, records::faceDirFromName);
  f.integer("page", a.page, kPage);
  a.extra = f.rest();
  return a;
}

Json autoFaceToJson(const records::AutoFace& a) {
  Out o(a.extra);
  o.text("dir", records::faceDirName(a.dir));
  o.integer("page", a.page);
  return o.done();
}

std::optional<records::LayerMacro> layerMacroFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::LayerMacro m;
  f.id("groupId", m.groupId);
  f.name("role", m.role, records::macroRoleFromName);
  // The group and the role are both required, and an unknown role counts as missing. The layer is
  // then read without a macro. The automatic name may be missing.
  if (!f.isTaken("groupId") || !f.isTaken("role")) return std::nullopt;
  f.label("autoName", m.autoName);
  m.extra = f.rest();
  return m;
}

Json layerMacroToJson(const records::LayerMacro& m) {
  Out o(m.extra);
  o.text("groupId", m.groupId);
  o.text("role", records::macroRoleName(m.role));
  o.text("autoName", m.autoName);
  return o.done();
}

std::optional<records::Feature> featureFromJson(const Json& j) {
  // Any object makes a feature; no key is required. layerFromJson therefore leaves out only list
  // entries that are no objects.
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Feature ft;
  f.id("id", ft.id);
  f.name("kind", ft.kind, records::featureKindFromName);
  f.integer("page", ft.page, kPage);
  f.points("points", ft.points);
  // A shape that cannot be read does not cost the feature: `shape` stays empty, and the stored
  // JSON is kept in `extra` and written back.
  f.record("shape", ft.shape, featureShapeFromJson);
  f.points("traced", ft.traced);
  f.num("offsetIn", ft.offsetIn, kSignedLength);
  f.flag("closed", ft.closed);
  f.num("lengthOverrideIn", ft.lengthOverrideIn, kTrueLength);
  // A stored 0 is no length that can be typed, so it becomes null and is written as null. With a
  // stored 2.5 the override stays a number, and without the key the field stays missing.
  meantAsTyped(ft.lengthOverrideIn, overrideOf);
  ft.extra = f.rest();
  return ft;
}

Json featureToJson(const records::Feature& ft) {
  Out o(ft.extra);
  o.text("id", ft.id);
  o.text("kind", records::featureKindName(ft.kind));
  o.integer("page", ft.page);
  o.points("points", ft.points);
  if (ft.shape) o.set("shape", shapeToJson(*ft.shape, false));
  o.points("traced", ft.traced);
  o.num("offsetIn", ft.offsetIn);
  o.flag("closed", ft.closed);
  o.opt("lengthOverrideIn", ft.lengthOverrideIn);
  return o.done();
}

// ---------------------------------------------------------------------------
// Layers and setups

std::optional<records::Layer> layerFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Layer l;
  f.id("id", l.id);
  f.label("name", l.name);
  if (const Json* v = f.get("tool"); v && v->is_object()) {
    // The result can be used without a test because toolFromJson fails only for JSON that is no
    // object, which was checked just above.
    l.tool = *toolFromJson(*v);
    f.take("tool");
  } else {
    // Without a tool object the layer claims no particular tool type, as toolFromJson does for a
    // tool without a "type".
    l.tool.type = records::ToolType::Other;
  }
  // Only "#" and six hex digits: the colour is put into the views' drawing
  // and styles. Any other value is dropped; the quote file gives such a
  // layer its palette colour.
  if (const Json* v = f.get("color")) {
    if (v->is_string() && isHexColor(v->get_ref<const std::string&>())) l.color = v->get<std::string>();
    // Marked in every case, even for a value that was turned down, so a bad colour does not stay
    // in `extra`.
    f.take("color");
  }
  // Null is accepted as no features. Any other value that is no array stays unread.
  if (const Json* v = f.get("features"); v && (v->is_array() || v->is_null())) {
    if (v->is_array()) {
      records::FeatureList list;
      list.reserve(v->size());
      for (const Json& e : *v) {
        if (auto ft = featureFromJson(e)) list.push_back(records::makeRef(std::move(*ft)));
      }
      // The reference is set only for a list with content. Null, an empty array and an array
      // without a single object all leave `features` unset, and layerToJson writes each of them as
      // an empty array.
      if (!list.empty()) l.features = records::makeRef(std::move(list));
    }
    f.take("features");
  }
  // flag() accepts only true and false, so a null is marked as read here and the layer keeps its
  // initial setting. The same is done for "locked".
  if (const Json* v = f.get("visible"); v && v->is_null()) f.take("visible");
  f.flag("visible", l.visible);
  if (const Json* v = f.get("locked"); v && v->is_null()) f.take("locked");
  f.flag("locked", l.locked);
  f.num("totalDepth", l.totalDepth, kLength);
  f.num("depthPerPass", l.depthPerPass, kLength);
  f.integer("holeCount", l.holeCount, kCount);
  f.num("holeDepth", l.holeDepth, kLength);
  f.numOrNull("sfmOverride", l.sfmOverride, kSurfaceSpeed);
  f.numOrNull("chipLoadOverride", l.chipLoadOverride, kChipLoad);
  f.num("feedOverridePct", l.feedOverridePct, kPercent);
  // 0 or less in these boxes stands for the default: the material's speed
  // and chip load, and a feed of 100 %.
  l.sfmOverride = overrideOf(l.sfmOverride);
  l.chipLoadOverride = overrideOf(l.chipLoadOverride);
  l.feedOverridePct = feedOverridePctOf(l.feedOverridePct);
  f.id("op", l.op);
  f.record("millOp", l.millOp, millOpFromJson);
  if (const Json* v = f.get("areaRough"); v && v->is_object()) {
    // Kept as raw JSON without looking inside; its keys are neither checked nor held to a range
    // here. Code that uses it must do its own checks.
    l.areaRough = *v;
    f.take("areaRough");
  }
  f.record("autoFace", l.autoFace, autoFaceFromJson);
  f.flag("depthSet", l.depthSet);
  f.record("macro", l.macro, layerMacroFromJson);
  f.record("lathe", l.lathe, latheOpFromJson);
  f.name("drillCycle", l.drillCycle, records::drillCycleFromName);
  f.num("peckDepth", l.peckDepth, kLength);
  // Peck depth keeps the difference between missing and null: a stored 0 becomes null and is
  // written as null, while a layer without the key is written without it.
  meantAsTyped(l.peckDepth, overrideOf);
  l.extra = f.rest();
  return l;
}

Json layerToJson(const records::Layer& l) {
  Out o(l.extra);
  o.text("id", l.id);
  o.text("name", l.name);
  o.set("tool", toolToJson(l.tool));
  o.text("color", l.color);
  // The array is written even when the layer has no features, so the key is present in every layer
  // written. Empty references in the list are skipped.
  Json features = Json::array();
  if (l.features) {
    for (const auto& ft : *l.features) {
      if (ft) features.push_back(featureToJson(*ft));
    }
  }
  o.set("features", std::move(features));
  o.flag("visible", l.visible);
  o.flag("locked", l.locked);
  o.num("totalDepth", l.totalDepth);
  o.num("depthPerPass", l.depthPerPass);
  o.integer("holeCount", l.holeCount);
  o.num("holeDepth", l.holeDepth);
  o.numOrNull("sfmOverride", l.sfmOverride);
  o.numOrNull("chipLoadOverride", l.chipLoadOverride);
  o.num("feedOverridePct", l.feedOverridePct);
  o.text("op", l.op);
  if (l.millOp) o.set("millOp", millOpToJson(*l.millOp));
  // Written only if it is an object, the one form layerFromJson accepts. Otherwise a leftover
  // "areaRough" from `extra` passes through untouched.
  if (l.areaRough.is_object()) o.set("areaRough", l.areaRough);
  if (l.autoFace) o.set("autoFace", autoFaceToJson(*l.autoFace));
  o.flag("depthSet", l.depthSet);
  if (l.macro) o.set("macro", layerMacroToJson(*l.macro));
  if (l.lathe) o.set("lathe", latheOpToJson(*l.lathe));
  if (l.drillCycle) o.text("drillCycle", records::drillCycleName(*l.drillCycle));
  o.opt("peckDepth", l.peckDepth);
  return o.done();
}

std::optional<records::Setup> setupFromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  Fields f(j);
  records::Setup s;
  const Json* machine = f.get("machine");
  // A setup cannot be read without a machine object, though that object may be empty:
  // machineFromJson fills its limits from a default machine.
  if (!machine || !machine->is_object()) return std::nullopt;
  s.machine = *machineFromJson(*machine);
  f.take("machine");
  const Json* layers = f.get("layers");
  // An empty list is refused as well, so a setup that was read has at least one layer. Code that
  // takes setups from here can count on that.
  if (!layers || !layers->is_array() || layers->empty()) return std::nullopt;
  records::LayerList list;
  list.reserve(layers->size());
  for (const Json& e : *layers) {
    auto l = layerFromJson(e);
    // One entry that is no object refuses the whole setup. This is stricter than the features of a
    // layer, where such an entry is just left out.
    if (!l) return std::nullopt;
    list.push_back(records::makeRef(std::move(*l)));
  }
  s.layers = records::makeRef(std::move(list));
  f.take("layers");
  f.id("id", s.id);
  f.label("name", s.name);
  f.name("spindle", s.spindle, records::spindleFromName);
  f.record("centerline", s.centerline, centerlineFromJson);
  f.num("g50", s.g50, kRpm);
  // Turns a stored number into what the g50 box would hold; a number that g50Of gives nothing for
  // becomes null. A missing key stays missing.
  meantAsTyped(s.g50, g50Of);
  f.num("cycleAdjustPct", s.cycleAdjustPct, kPercent);
  // Applied to the stored number and, when the key is missing, to the initial value alike.
  s.cycleAdjustPct = cycleAdjustPctOf(s.cycleAdjustPct);
  f.num("loadUnloadSec", s.loadUnloadSec, kSeconds);
  f.num("setupHours", s.setupHours, kHours);
  s.extra = f.rest();
  return s;
}

Json setupToJson(const records::Setup& s) {
  Out o(s.extra);
  o.text("id", s.id);
  o.text("name", s.name);
  o.set("machine", machineToJson(s.machine));
  if (s.spindle) o.text("spindle", records::spindleName(*s.spindle));
  // A setup without layers is written with an empty array, which setupFromJson refuses. A setup
  // that is to be read again needs at least one layer.
  Json layers = Json::array();
  if (s.layers) {
    for (const auto& l : *s.layers) {
      if (l) layers.push_back(layerToJson(*l));
    }
  }
  o.set("layers", std::move(layers));
  if (s.centerline) o.set("centerline", centerlineToJson(*s.centerline));
  o.opt("g50", s.g50);
  o.num("cycleAdjustPct", s.cycleAdjustPct);
  o.num("loadUnloadSec", s.loadUnloadSec);
  o.num("setupHours", s.setupHours);
  return o.done();
}

// ---------------------------------------------------------------------------
// Quote settings

records::QuoteSettings quoteSettingsFromJson(const Json& j) {
  records::QuoteSettings q;
  // This reader returns settings in every case. JSON that is no object gives the initial settings,
  // so callers cannot tell a refused record from one that holds just the defaults.
  if (!j.is_object()) return q;
  const auto lots = j.find("lots");
  // The "lots" array is the mark of a usable record. Without it the other keys are not looked at
  // either, nor kept in `extra`, and the initial settings are returned whole.
  if (lots == j.end() || !lots->is_array()) return q;
  Fields f(j);
  // Cleared only once the stored array is known to exist, so the initial lots are replaced and not
  // added to. An empty stored array leaves no lots.
  q.lots.clear();
  for (const Json& e : *lots) {
    if (!isFiniteNumber(e)) continue;
    const auto lot = wholePartsOf(kQuantity.hold(e.get<double>()));
    // Repeats are looked for after rounding to whole parts, so two stored numbers that give the
    // same count become one lot. The first one keeps its place: 25, 10, 25 is read as 25, 10.
    if (lot && std::find(q.lots.begin(), q.lots.end(), *lot) == q.lots.end()) q.lots.push_back(*lot);
  }
  f.take("lots");
  f.num("materialCost", q.materialCost, kMoney);
  f.num("materialMarkupPct", q.materialMarkupPct, kPercent);
  f.num("outsideCost", q.outsideCost, kMoney);
  f.num("marginPct", q.marginPct, kPercent);
  f.num("toolSetupMin", q.toolSetupMin, kMinutes);
  f.num("boreToolSetupMin", q.boreToolSetupMin, kMinutes);
  f.num("faiMin", q.faiMin, kMinutes);
  f.num("engineeringHr", q.engineeringHr, kHours);
  // Null is a proper value here and means that no rate is set. The writer stores it as null too,
  // even if the key was missing before.
  f.numOrNull("laborRate", q.laborRate, kHourlyRate);
  f.num("toolingCost", q.toolingCost, kMoney);
  f.num("toolingQty", q.toolingQty, kQuantity);
  // Puts the number through the same rule as the lots above. A quantity the rule gives nothing for
  // becomes null, while a missing key stays missing.
  meantAsTyped(q.toolingQty, wholePartsOf);
  f.flag("toolingSeparate", q.toolingSeparate);
  f.flag("materialSupplied", q.materialSupplied);
  f.flag("materialOk", q.materialOk);
  f.flag("machineOk", q.machineOk);
  f.flag("shopDollars", q.shopDollars);
  f.label("customer", q.customer);
  f.label("partNo", q.partNo);
  // The description and the notes have a limit of their own, kMaxNoteChars; the other labels use
  // the default limit for names.
  f.label("description", q.description, kMaxNoteChars);
  f.label("quoteNo", q.quoteNo);
  f.label("leadTime", q.leadTime);
  f.label("shipping", q.shipping);
  f.label("notes", q.notes, kMaxNoteChars);
  // Read with text() and not label(), so it keeps its full length while the labels above may be
  // cut.
  f.text("reviewedSig", q.reviewedSig);
  q.extra = f.rest();
  return q;
}

Json quoteSettingsToJson(const records::QuoteSettings& q) {
  Out o(q.extra);
  // The lots are written even when there are none. Without this array quoteSettingsFromJson would
  // ignore all the other settings.
  Json lots = Json::array();
  for (double n : q.lots) lots.push_back(jsonNumber(n));
  o.set("lots", std::move(lots));
  o.num("materialCost", q.materialCost);
  o.num("materialMarkupPct", q.materialMarkupPct);
  o.num("outsideCost", q.outsideCost);
  o.num("marginPct", q.marginPct);
  o.num("toolSetupMin", q.toolSetupMin);
  o.num("boreToolSetupMin", q.boreToolSetupMin);
  o.num("faiMin", q.faiMin);
  o.num("engineeringHr", q.engineeringHr);
  o.numOrNull("laborRate", q.laborRate);
  o.num("toolingCost", q.toolingCost);
  o.opt("toolingQty", q.toolingQty);
  o.flag("toolingSeparate", q.toolingSeparate);
  o.flag("materialSupplied", q.materialSupplied);
  o.flag("materialOk", q.materialOk);
  o.flag("machineOk", q.machineOk);
  o.flag("shopDollars", q.shopDollars);
  o.text("customer", q.customer);
  o.text("partNo", q.partNo);
  o.text("description", q.description);
  o.text("quoteNo", q.quoteNo);
  o.text("leadTime", q.leadTime);
  o.text("shipping", q.shipping);
  o.text("notes", q.notes);
  o.text("reviewedSig", q.reviewedSig);
  return o.done();
}

}  // namespace quorrel::model
