// Store actions for the print, page scales, stock sketch, traced features and
// holes, the lathe centerline and stock, and the shared view state.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/base/numbers.h"
#include "app/estimate/lathe_frame.h"
#include "app/geometry/cell_map.h"
#include "app/model/settings.h"
#include "app/store/factories.h"
#include "app/store/store.h"
#include "app/store/store_internal.h"
#include "app/store/store_selectors.h"

namespace quorrel::store {

namespace {

// Hole points closer than this to a hole the layer already has are taken for
// that hole.
constexpr double kSameHole = 0.75;

double distance(records::Point a, records::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An empty field keeps its pointer, since a new one would read as a change to whatever compares
// Refs by identity. The field may not be null.
template <class T>
void setIfChanged(records::Ref<T>& field, const records::Ref<T>& empty) {
  if (!field->empty()) field = empty;
}

// Page scale of a known dimension, or nothing for an unusable one.
std::optional<double> ppiOf(records::Point a, records::Point b, double trueInches) {
  const double d = distance(a, b);
  // Written as !(d > 0) so that NaN is refused along with zero and negative values. Two points 500
  // apart, (0, 0) and (300, 400), marked as 2.5 inches give 200 page units per inch.
  if (!(d > 0) || !(trueInches > 0) || !std::isfinite(d) || !std::isfinite(trueInches)) return std::nullopt;
  return d / trueInches;
}

// The lathe layer's stock box and the outlines drawn with it removed.
void dropStockOutlines(records::LatheOp& op) {
  op.stockOutline.reset();
  op.stockZero.reset();
  op.coreOutline.reset();
}

// Appends points to the last holes feature of the page, else to a new one.
void appendHoles(const StoreEnv& env, records::Layer& layer, int page,
                 const std::vector<records::Point>& points) {
  // Features are shared between states, so the list and the feature are copied and the copies
  // edited. Points go in as given: addHolePoints leaves out near duplicates before it calls.
  auto features = std::make_shared<records::FeatureList>(*layer.features);
  for (auto it = features->rbegin(); it != features->rend(); ++it) {
    if ((*it)->kind == records::FeatureKind::Holes && (*it)->page == page) {
      records::Feature f = **it;
      f.points.insert(f.points.end(), points.begin(), points.end());
      *it = records::makeRef(std::move(f));
      layer.features = std::move(features);
      return;
    }
  }
  // Reached when the page has no holes feature yet, which also covers an empty list.
  records::Feature f;
  f.id = newId(env, "f");
  f.kind = records::FeatureKind::Holes;
  f.page = page;
  f.points = points;
  features->push_back(records::makeRef(std::move(f)));
  layer.features = std::move(features);
}

bool inIds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// --- print, page and messages ------------------------------------------------

void ProjectStore::setPdf(std::optional<std::string> name, int pageCount, bool keep) {
  Scope scope(*this);
  State d = s_;
  d.pdfName = std::move(name);
  d.pageCount = pageCount;
  d.page = 1;
  d.awaitingPrint.reset();
  d.mode = Mode::Pan;
  d.selectedSketchId.reset();
  // With keep, the scales, views, sketch, features and lathe geometry all carry over to the new
  // print.
  if (!keep) {
    setIfChanged(d.calibrations, records::emptyRef<records::CalibrationMap>());
    setIfChanged(d.views, records::emptyRef<records::ViewList>());
    setIfChanged(d.sketch, records::emptyRef<records::SketchList>());
    // What was traced or drawn on the old print means nothing on the new
    // one: the lathe stock, outlines, profiles, faces and centerlines go
    // with the features. Tools, cycles and settings stay.
    d.setups = editLayersWhere(
        d.setups, [](const records::Setup&, const records::Layer&) { return true; },
        [](records::Layer& l) {
          if (!l.features->empty()) l.features = records::emptyRef<records::FeatureList>();
          if (l.lathe) {
            l.lathe->stock.reset();
            dropStockOutlines(*l.lathe);
            l.lathe->profile.reset();
            l.lathe->faceAt.reset();
          }
        });
    for (const records::Ref<records::Setup>& setup : *d.setups) {
      if (setup->centerline)
        d.setups = editSetup(d.setups, setup->id, [](records::Setup& s) { s.centerline.reset(); });
    }
  }
  commit(std::move(d));
}

void ProjectStore::setPage(int page) { setField(&State::page, page); }

void ProjectStore::setPrintFacts(std::shared_ptr<const print::PrintFacts> facts) {
  setField(&State::printFacts, std::move(facts));
}

void ProjectStore::setStockNote(std::optional<std::string> text) {
  setField(&State::stockNote, std::move(text));
}

void ProjectStore::setNotice(std::optional<std::string> text) { setField(&State::notice, std::move(text)); }

void ProjectStore::setUnits(records::Units units) {
  Scope scope(*this);
  // Stored even if the state already has these units. Without a settings store the choice lives in
  // the state alone.
  if (env_.settings) model::storeUnits(*env_.settings, units);
  State d = s_;
  d.units = units;
  commit(std::move(d));
}

void ProjectStore::setMode(Mode mode) { setField(&State::mode, mode); }

void ProjectStore::pickText(TextTarget target) {
  Scope scope(*this);
  State d = s_;
  // Mode and target change in one commit, so no listener sees PickText with the earlier target.
  d.mode = Mode::PickText;
  d.textTarget = target;
  commit(std::move(d));
}

void ProjectStore::setPathShape(PathShape shape) { setField(&State::pathShape, shape); }

// --- scales --------------------------------------------------------------------

void ProjectStore::setCalibration(int page, records::Point a, records::Point b, double trueInches) {
  Scope scope(*this);
  const auto ppi = ppiOf(a, b, trueInches);
  // An unusable dimension leaves the page's earlier scale in place.
  if (!ppi) return;
  records::Calibration cal;
  cal.a = a;
  cal.b = b;
  cal.trueInches = trueInches;
  cal.ppi = *ppi;
  State d = s_;
  // A page has one calibration, so a new one takes the place of the old.
  d.calibrations = revised(d.calibrations, [&](records::CalibrationMap& m) { m[page] = cal; });
  commit(std::move(d));
}

void ProjectStore::addView(int page, records::Point corner1, records::Point corner2, records::Point a,
                           records::Point b, double trueInches) {
  Scope scope(*this);
  const auto ppi = ppiOf(a, b, trueInches);
  if (!ppi) return;
  records::DetailView v;
  // Taken after the scale is known, so a refused view uses up no id.
  v.id = newId(env_, "view");
  v.page = page;
  // Sorted so that x0 is not above x1, nor y0 above y1, whichever way the box was dragged: corners
  // (200, 50) and (80, 120) give 80, 50, 200, 120.
  v.x0 = std::min(corner1.x, corner2.x);
  v.y0 = std::min(corner1.y, corner2.y);
  v.x1 = std::max(corner1.x, corner2.x);
  v.y1 = std::max(corner1.y, corner2.y);
  v.trueInches = trueInches;
  v.ppi = *ppi;
  State d = s_;
  d.views = revised(d.views, [&](records::ViewList& list) { list.push_back(std::move(v)); });
  commit(std::move(d));
}

void ProjectStore::deleteView(const std::string& id) {
  Scope scope(*this);
  State d = s_;
  d.views = revised(d.views, [&](records::ViewList& list) {
    std::erase_if(list, [&](const auto& v) { return v.id == id; });
  });
  commit(std::move(d));
}

// --- stock sketch --------------------------------------------------------------

void ProjectStore::addSketch(int page, records::SketchShape shape) {
  Scope scope(*this);
  shape.id = newId(env_, "s");
  shape.page = page;
  State d = s_;
  // Read here because the next statement moves the shape into the list.
  d.selectedSketchId = shape.id;
  d.sketch = revised(d.sketch,
                     [&](records::SketchList& list) { list.push_back(records::makeRef(std::move(shape))); });
  commit(std::move(d));
}

void ProjectStore::addSketchGroup(int page, std::vector<records::SketchShape> shapes) {
  Scope scope(*this);
  if (shapes.empty()) return;
  const std::string group = newId(env_, "g");
  State d = s_;
  auto list = std::make_shared<records::SketchList>(*d.sketch);
  for (records::SketchShape& shape : shapes) {
    shape.id = newId(env_, "s");
    shape.page = page;
    shape.group = group;
    list->push_back(records::makeRef(std::move(shape)));
  }
  // d.sketch is still the old list, so its size is the index of the first added shape: with three
  // shapes before, index 3. This has to come before the new list is moved in.
  d.selectedSketchId = (*list)[d.sketch->size()]->id;
  d.sketch = std::move(list);
  d.showStock = true;
  commit(std::move(d));
}

namespace {

// The sketch with the listed shapes given new geometry; id, page, group and
// the stored unknown keys stay.
records::Ref<records::SketchList> replaced(const records::Ref<records::SketchList>& sketch,
                                           const std::vector<SketchReplacement>& list) {
  // Made at the first real difference. While it stays null the caller gets its own list back, and
  // a drag that ends where it began is no change.
  std::shared_ptr<records::SketchList> next;
  for (const SketchReplacement& r : list) {
    // Later entries look at the list as the earlier ones left it, so of two entries for the same
    // id the last one holds.
    const records::SketchList& current = next ? *next : *sketch;
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (current[i]->id != r.id) continue;
      records::SketchShape shape = r.shape;
      shape.id = current[i]->id;
      shape.page = current[i]->page;
      shape.group = current[i]->group;
      shape.extra = current[i]->extra;
      // Compared after id, page, group and extra are carried over, so only new geometry counts as
      // a difference.
      if (shape == *current[i]) break;
      if (!next) next = std::make_shared<records::SketchList>(*sketch);
      (*next)[i] = records::makeRef(std::move(shape));
      break;
    }
  }
  if (!next) return sketch;
  return next;
}

}  // namespace

void ProjectStore::replaceSketch(const std::string& id, const records::SketchShape& shape) {
  Scope scope(*this);
  State d = s_;
  d.sketch = replaced(d.sketch, {{id, shape}});
  commit(std::move(d), UndoTag::Sketch);
}

void ProjectStore::replaceSketchMany(const std::vector<SketchReplacement>& list, bool noTag) {
  Scope scope(*this);
  State d = s_;
  d.sketch = replaced(d.sketch, list);
  commit(std::move(d), noTag ? UndoTag::None : UndoTag::Sketch);
}

void ProjectStore::deleteSketch(const std::string& id) {
  Scope scope(*this);
  const records::SketchList& sketch = *s_.sketch;
  auto it = std::find_if(sketch.begin(), sketch.end(), [&](const auto& s) { return s->id == id; });
  if (it == sketch.end()) return;
  const std::optional<std::string> group = (*it)->group;
  // Taking one shape of a group takes the whole group. The test of `group` itself matters: two
  // shapes without a group have equal empty values, and without it deleting one would delete them
  // all.
  auto goes = [&](const records::SketchShape& s) { return s.id == id || (group && s.group == group); };
  State d = s_;
  // The selection is dropped only if the selected shape is among those going; deleting some other
  // shape leaves it.
  if (d.selectedSketchId) {
    for (const auto& s : sketch) {
      if (s->id == *d.selectedSketchId && goes(*s)) d.selectedSketchId.reset();
    }
  }
  d.sketch = revised(d.sketch, [&](records::SketchList& list) {
    std::erase_if(list, [&](const auto& s) { return goes(*s); });
  });
  commit(std::move(d));
}

void ProjectStore::selectSketch(std::optional<std::string> id) {
  setField(&State::selectedSketchId, std::move(id));
}

void ProjectStore::setPendingImport(std::optional<ShapeList> shapes) {
  Scope scope(*this);
  State d = s_;
  // No shapes gives null, which differs from a list that is empty.
  d.pendingImport = shapes ? records::makeRef(std::move(*shapes)) : nullptr;
  commit(std::move(d));
}

void ProjectStore::setShowStock(bool show) { setField(&State::showStock, show); }

// --- traced features and holes -----------------------------------------------------

void ProjectStore::addFeature(records::Feature feature) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  // One point makes no path, and a locked layer takes no new ones.
  if (!layer || feature.points.size() < 2 || layer->locked) return;
  feature.id = newId(env_, "f");
  // Set whatever the caller passed: holes are added through addHolePoint and addHolePoints.
  feature.kind = records::FeatureKind::Freehand;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
    // The feature is moved out here, so this edit counts on being run for one layer only.
    auto f = records::makeRef(std::move(feature));
    if (l.autoFace) {
      // A traced face pass takes over from the automatic path.
      l.autoFace.reset();
      l.features = records::makeRef(records::FeatureList{f});
    } else {
      l.features = revised(l.features, [&](records::FeatureList& list) { list.push_back(f); });
    }
  });
  commit(std::move(d));
}

void ProjectStore::patchFeature(const std::string& id, const std::function<void(records::Feature&)>& patch) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || !patch) return;
  State d = s_;
  // Looks in the active layer only; an id from another layer changes no feature.
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
    l.features = revised(l.features, [&](records::FeatureList& list) {
      for (auto& f : list) {
        if (f->id == id) f = revised(f, patch);
      }
    });
  });
  commit(std::move(d), UndoTag::Feature);
}

void ProjectStore::deleteFeature(const std::string& id) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
    l.features = revised(l.features, [&](records::FeatureList& list) {
      std::erase_if(list, [&](const auto& f) { return f->id == id; });
    });
  });
  commit(std::move(d));
}

void ProjectStore::reverseFeature(const std::string& id) {
  Scope scope(*this);
  State d = s_;
  // The feature is looked up by id over the setups' layers, so it need not be in the active one.
  auto holds = [&](const records::Setup&, const records::Layer& l) {
    return std::any_of(l.features->begin(), l.features->end(), [&](const auto& f) { return f->id == id; });
  };
  d.setups = editLayersWhere(d.setups, holds, [&](records::Layer& l) {
    l.features = revised(l.features, [&](records::FeatureList& list) {
      for (auto& f : list) {
        if (f->id == id)
          f = revised(f, [](records::Feature& x) { std::reverse(x.points.begin(), x.points.end()); });
      }
    });
  });
  commit(std::move(d));
}

void ProjectStore::addHolePoint(int page, records::Point point) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || layer->locked || !isHoleLayer(*layer)) return;
  // groupLayerIds names the layers that share this layer's holes, so the point goes to each of
  // them and they stay in step.
  const auto ids = groupLayerIds(s_, *layer);
  State d = s_;
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup&, const records::Layer& l) { return inIds(ids, l.id); },
      [&](records::Layer& l) { appendHoles(env_, l, page, {point}); });
  commit(std::move(d));
}

void ProjectStore::addHolePoints(int page, const std::vector<records::Point>& points) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || points.empty() || layer->locked || !isHoleLayer(*layer)) return;
  const auto ids = groupLayerIds(s_, *layer);
  State d = s_;
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup&, const records::Layer& l) { return inIds(ids, l.id); },
      [&](records::Layer& l) {
        // The layer's holes on the page by cell, so that each new point is
        // compared with the few about it.
        geometry::detail::PointCells holes(kSameHole);
        // Collected for each layer on its own, so a group layer that lacks a hole gets it even
        // where another already has it.
        for (const auto& f : *l.features) {
          if (f->kind != records::FeatureKind::Holes || f->page != page) continue;
          for (const records::Point& q : f->points) holes.add(q);
        }
        std::vector<records::Point> fresh;
        for (const records::Point& p : points) {
          // A hole at (10, 10) swallows a new point at (10.5, 10.5), 0.71 away, but not one at
          // (10.5, 10.6), 0.78 away. New points are compared with the holes already there and not
          // with each other.
          if (!holes.any(p, [&](records::Point q) { return distance(p, q) < kSameHole; })) fresh.push_back(p);
        }
        // When nothing is new the feature keeps its pointer; appendHoles would replace it with an
        // equal copy.
        if (!fresh.empty()) appendHoles(env_, l, page, fresh);
      });
  commit(std::move(d));
}

void ProjectStore::removeHolePoint(int page, records::Point point, double radius) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  // A radius that is not a number would take every hole of the page.
  if (!layer || layer->locked || !isHoleLayer(*layer) || !(radius >= 0)) return;
  const auto ids = groupLayerIds(s_, *layer);
  State d = s_;
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup&, const records::Layer& l) { return inIds(ids, l.id); },
      [&](records::Layer& l) {
        l.features = revised(l.features, [&](records::FeatureList& list) {
          for (auto& f : list) {
            if (f->kind != records::FeatureKind::Holes || f->page != page) continue;
            f = revised(f, [&](records::Feature& x) {
              // Holes exactly at the radius go too. The negated test also takes a hole whose
              // distance is NaN, which no radius could otherwise reach.
              std::erase_if(x.points,
                            [&](const records::Point& q) { return !(distance(q, point) > radius); });
            });
          }
          // A holes feature whose last point went is dropped as well, so no empty one stays on the
          // layer.
          std::erase_if(list, [](const auto& f) {
            return f->kind == records::FeatureKind::Holes && f->points.empty();
          });
        });
      });
  commit(std::move(d));
}

void ProjectStore::clearFeatures() {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer || layer->locked) return;
  // Only the kind the layer works with is cleared, on all pages; features of the other kind stay.
  const records::FeatureKind kind =
      isHoleLayer(*layer) ? records::FeatureKind::Holes : records::FeatureKind::Freehand;
  const auto ids = groupLayerIds(s_, *layer);
  State d = s_;
  d.setups = editLayersWhere(
      d.setups, [&](const records::Setup&, const records::Layer& l) { return inIds(ids, l.id); },
      [&](records::Layer& l) {
        l.features = revised(l.features, [&](records::FeatureList& list) {
          std::erase_if(list, [&](const auto& f) { return f->kind == kind; });
        });
      });
  commit(std::move(d));
}

// --- lathe centerline and stock ----------------------------------------------------

void ProjectStore::setCenterline(int page, records::Point a, records::Point b) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  // A pair, not a structured binding: clang 14 cannot capture bindings in a lambda.
  const auto axis = estimate::axisAlignedSegment(a, b);
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
    records::Centerline cl;
    cl.page = page;
    cl.a = axis.first;
    cl.b = axis.second;
    // A setup with no spindle chosen counts as Main here; the setup's own field stays unset.
    cl.spindle = s.spindle.value_or(records::Spindle::Main);
    s.centerline = std::move(cl);
  });
  commit(std::move(d));
}

void ProjectStore::setSpindle(records::Spindle spindle) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup) return;
  State d = s_;
  d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) {
    s.spindle = spindle;
    // The centerline has its own copy of the spindle, which must follow. Without a centerline the
    // choice waits on the setup until setCenterline reads it.
    if (s.centerline) s.centerline->spindle = spindle;
    // A picked face belongs to the old spindle's face end.
    auto layers = std::make_shared<records::LayerList>(*s.layers);
    for (auto& l : *layers) {
      if (l->lathe && l->lathe->faceAt) l = revised(l, [](records::Layer& x) { x.lathe->faceAt.reset(); });
    }
    // The lists hold Refs, so this compares pointers: if no layer had a picked face, the setup
    // keeps its old layer list.
    if (*layers != *s.layers) s.layers = std::move(layers);
  });
  commit(std::move(d));
}

void ProjectStore::updateLathe(const std::function<void(records::LatheOp&)>& patch) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  // A missing patch is turned away here, since calling an empty std::function throws.
  if (!layer || !layer->lathe || !patch) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) { patch(*l.lathe); });
  commit(std::move(d), UndoTag::Lathe);
}

void ProjectStore::setLatheCycle(records::LatheCycle cycle) {
  Scope scope(*this);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!layer) return;
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) { l = changeLatheCycle(env_, l, cycle); });
  commit(std::move(d));
}

void ProjectStore::setLatheStock(const records::StockBox& box) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  const records::Ref<records::Layer> layer = activeLayer(s_);
  if (!setup || !layer || !layer->lathe) return;
  // This is the active layer's cycle, and it goes on deciding below even when the box lands on
  // another layer.
  const records::LatheCycle cycle = layer->lathe->cycle;
  records::StockBox stock = box;
  // For a cutoff the box is cut to one side of the centerline; with no centerline there is no side
  // to cut to and it is kept as drawn.
  if (cycle == records::LatheCycle::Cutoff && setup->centerline)
    stock = estimate::clipBoxToSide(*setup->centerline, box);
  records::Ref<records::Layer> target = layer;
  // Cycles that use the setup's stock write it to the setup's stock layer, not their own. With no
  // such layer the active one takes it.
  if (records::usesSetupStock(cycle)) {
    if (records::Ref<records::Layer> s = stockLayerIn(*setup)) target = s;
  }
  State d = s_;
  d.setups = editLayer(d.setups, target->id, [&](records::Layer& l) {
    if (!l.lathe) return;
    l.lathe->stock = stock;
    // The old outlines describe the stock just replaced, so they go. A groove drops its profile
    // instead, and with other cycles both stay.
    if (records::usesSetupStock(cycle) || cycle == records::LatheCycle::IdRough) {
      dropStockOutlines(*l.lathe);
    } else if (cycle == records::LatheCycle::Groove) {
      l.lathe->profile.reset();
    }
  });
  commit(std::move(d), UndoTag::Lathe);
}

void ProjectStore::setBarStock(const records::StockBox& box) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  // Goes to the setup's stock layer whatever layer is active, and without the cutoff clipping of
  // setLatheStock.
  const records::Ref<records::Layer> target = setup ? stockLayerIn(*setup) : nullptr;
  if (!target) return;
  State d = s_;
  // l.lathe is used unchecked because stockLayerIn is counted on to give a lathe layer.
  d.setups = editLayer(d.setups, target->id, [&](records::Layer& l) {
    l.lathe->stock = box;
    dropStockOutlines(*l.lathe);
  });
  commit(std::move(d), UndoTag::Lathe);
}

void ProjectStore::deleteLatheStock() {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  const records::Ref<records::Layer> target = setup ? stockLayerIn(*setup) : nullptr;
  if (!target) return;
  State d = s_;
  // The stock and its outlines go; the profile and the picked face stay.
  d.setups = editLayer(d.setups, target->id, [&](records::Layer& l) {
    l.lathe->stock.reset();
    dropStockOutlines(*l.lathe);
  });
  commit(std::move(d));
}

void ProjectStore::setStockOutline(const std::vector<records::Point>& points,
                                   std::optional<records::Point> zero, bool core,
                                   std::optional<std::vector<records::Point>> coreOutline) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup || !setup->centerline || points.size() < 2) return;
  // The reference stays good because `setup` holds the record until the end of the call.
  const records::Centerline& cl = *setup->centerline;
  records::Ref<records::Layer> target;
  std::optional<records::StockBox> box;
  if (core) {
    target = activeLayer(s_);
    if (!target || !target->lathe || target->lathe->cycle != records::LatheCycle::IdRough) return;
    // A core box is taken with RadiusMode::Min, an outer one below with Max; flipLatheStock has to
    // make the same choice.
    box = estimate::stockBoxFromOutline(cl, points, estimate::RadiusMode::Min);
  } else {
    target = stockTargetIn(*setup);
    if (!target) return;
    box = estimate::stockBoxFromOutline(cl, points, estimate::RadiusMode::Max);
  }
  // An outline that yields no box is not stored, so outline and stock change together here.
  if (!box) return;
  State d = s_;
  d.setups = editLayer(d.setups, target->id, [&](records::Layer& l) {
    l.lathe->stock = *box;
    l.lathe->stockOutline = points;
    // The zero may be absent; flipLatheStock then does nothing, since it needs this point to
    // mirror.
    l.lathe->stockZero = zero;
    // For a core the layer's earlier coreOutline is left as it is.
    if (!core) l.lathe->coreOutline = std::move(coreOutline);
  });
  commit(std::move(d));
}

void ProjectStore::flipLatheStock(bool activeOnly) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  if (!setup || !setup->centerline) return;
  const records::Ref<records::Layer> layer = activeOnly ? activeLayer(s_) : stockLayerIn(*setup);
  if (!layer || !layer->lathe || !layer->lathe->stockOutline || !layer->lathe->stockZero) return;
  const records::Centerline& cl = *setup->centerline;
  const records::LatheOp& op = *layer->lathe;
  const std::vector<records::Point> mirrored = estimate::mirrorAlongAxis(cl, *op.stockOutline, *op.stockZero);
  const auto box = estimate::stockBoxFromOutline(
      cl, mirrored, activeOnly ? estimate::RadiusMode::Min : estimate::RadiusMode::Max);
  State d = s_;
  d.setups = editLayer(d.setups, layer->id, [&](records::Layer& l) {
    records::LatheOp& x = *l.lathe;
    x.stockOutline = mirrored;
    if (box) x.stock = *box;
    // The core outline is mirrored with the same zero so that it stays lined up with the outer
    // one. With activeOnly it is left alone.
    if (!activeOnly && x.coreOutline)
      x.coreOutline = estimate::mirrorAlongAxis(cl, *x.coreOutline, *x.stockZero);
  });
  commit(std::move(d));
}

void ProjectStore::drawLatheStock(LatheStockKind kind) {
  Scope scope(*this);
  const records::Ref<records::Setup> setup = activeSetup(s_);
  const records::Ref<records::Layer> target = setup ? stockTargetIn(*setup) : nullptr;
  State d = s_;
  if (!target) {
    d.notice = "Add a Face or OD rough layer to this setup first. The stock is drawn on it.";
  } else {
    const Mode m = kind == LatheStockKind::Outline ? Mode::LatheOutline : Mode::LatheStock;
    // setLatheStock starts from the active layer, so the target has to be made active before
    // drawing begins.
    d.activeSetupId = setup->id;
    d.activeLayerId = target->id;
    // Asking for the same kind again goes back to Pan: from Pan, Outline gives LatheOutline and a
    // second Outline gives Pan.
    d.mode = d.mode == m ? Mode::Pan : m;
  }
  commit(std::move(d));
}

void ProjectStore::startLatheImport(ShapeList shapes, bool core) {
  Scope scope(*this);
  State d = s_;
  // Shapes, flag and mode go in one commit, so LatheDxf mode is not seen with the shapes of an
  // earlier import.
  d.latheImport = records::makeRef(std::move(shapes));
  d.latheImportCore = core;
  d.mode = Mode::LatheDxf;
  commit(std::move(d));
}

// --- view state ------------------------------------------------------------------------

void ProjectStore::togglePanel(PanelName panel) {
  Scope scope(*this);
  State d = s_;
  // A reference into the copy d, so the flip below lands in the state to be committed.
  bool& shown = panel == PanelName::Left    ? d.panels.left
                : panel == PanelName::Right ? d.panels.right
                                            : d.panels.table;
  shown = !shown;
  commit(std::move(d));
}

void ProjectStore::setPanelSize(const PanelSizePatch& patch) {
  Scope scope(*this);
  model::PanelSizes sizes = s_.panelSize;
  auto hold = [](std::optional<double> v, double& field, double lo, double hi) {
    // NaN has to be stopped here, since std::clamp would let it through. An absent or infinite
    // size also leaves the present one alone.
    if (!v || !std::isfinite(*v)) return;
    // Rounded first, then held. The limits are whole numbers, so the result is whole too: a left
    // size of 119.6 becomes 120 and 500 becomes 420.
    field = std::clamp(base::roundHalfUp(*v), lo, hi);
  };
  hold(patch.left, sizes.left, 120, 420);
  hold(patch.right, sizes.right, 150, 520);
  hold(patch.bottom, sizes.bottom, 70, 600);
  // All three sizes are stored, the unpatched ones as the state has them.
  if (env_.settings) model::storePanelSizes(*env_.settings, sizes);
  State d = s_;
  d.panelSize = sizes;
  commit(std::move(d));
}

void ProjectStore::toggleSightLines() {
  Scope scope(*this);
  // s_ does not change before the commit, so both negations start from the same value and the
  // setting agrees with the state.
  if (env_.settings) model::storeSightLines(*env_.settings, !s_.sightLines);
  State d = s_;
  d.sightLines = !d.sightLines;
  commit(std::move(d));
}

void ProjectStore::zoomUi(double step) {
  Scope scope(*this);
  // std::clamp passes NaN on, which would then be stored as the zoom.
  if (!std::isfinite(step)) return;
  // Held first, then rounded: 1.2 + 0.1 lands on 1.3, not above it.
  const double zoom = base::roundTo(std::clamp(s_.uiZoom + step, 0.6, 1.3), 1);
  if (env_.settings) model::storeUiZoom(*env_.settings, zoom);
  State d = s_;
  d.uiZoom = zoom;
  commit(std::move(d));
}

void ProjectStore::setBottomTab(BottomTab tab) {
  Scope scope(*this);
  State d = s_;
  // Picking a tab also opens the panel it is in, or the choice could not be seen.
  d.panels.table = true;
  d.bottomTab = tab;
  commit(std::move(d));
}

void ProjectStore::setLibraryOpen(bool open) { setField(&State::libraryOpen, open); }

void ProjectStore::setSetupAsk(bool open) { setField(&State::setupAsk, open); }

void ProjectStore::setReviewOpen(bool open) { setField(&State::reviewOpen, open); }

void ProjectStore::requestReport(std::optional<ReportKind> kind) {
  Scope scope(*this);
  State d = s_;
  // Clearing the request leaves the panel and tab as they are.
  if (kind) {
    d.panels.table = true;
    d.bottomTab = BottomTab::Quote;
  }
  d.reportRequest = kind;
  commit(std::move(d));
}

// --- the frame's own writes ---------------------------------------------------------------

void ProjectStore::preselectMaterial(const std::string& materialId) {
  Scope scope(*this);
  State d = s_;
  d.materialId = materialId;
  commitApplying(std::move(d));
}

void ProjectStore::setAskingSetup(bool asking) { setField(&State::askingSetup, asking); }

void ProjectStore::applyWelcomeRate(double rate) {
  Scope scope(*this);
  if (!(rate > 0) || !std::isfinite(rate)) return;
  State d = s_;
  // Walks the list in s_, which the edits to d.setups leave alone. A setup that has a rate keeps
  // it: with 95, none and none, a rate of 80 gives 95, 80 and 80.
  for (const records::Ref<records::Setup>& setup : *s_.setups) {
    if (setup->machine.hourlyRate) continue;
    d.setups = editSetup(d.setups, setup->id, [&](records::Setup& s) { s.machine.hourlyRate = rate; });
  }
  commitApplying(std::move(d));
}

}  // namespace quorrel::store
