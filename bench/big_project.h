/*
 * Builds one large project in memory, from points up: outlines and hole grids become features,
 * features go into layers, layers into setups, and setups into the project. Each level is filled
 * completely before makeRef wraps it and hands it to the level above. Mill features and lathe work
 * are drawn on separate pages with separate scales, so coordinates only make sense with the page's
 * calibration. The two structs at the end wrap a store around in-memory services, the second
 * loading the project into the store its base has already built.
 */
#pragma once
// The large project the store and panel benchmarks time: 19 mill setups of
// 10 layers (2,014 holes, 50 contours of `contourPoints` points, a pocket and
// an automatic face per setup) and a lathe setup of 10 layers working from
// imported profiles of 500 points.

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "app/estimate/mill_path.h"
#include "app/model/ids.h"
#include "app/model/settings.h"
#include "app/records/records.h"
#include "app/store/store.h"
#include "app/tooling/catalog.h"
#include "app/tooling/materials.h"

namespace quorrel::bench {

using records::Point;

inline records::Ref<records::Feature> feature(records::FeatureKind kind, std::vector<Point> pts,
                                              bool closed = false) {
  records::Feature f;
  f.id = "f";
  f.kind = kind;
  f.page = 1;
  f.points = std::move(pts);
  // Set only on request, so an open feature keeps the record's own default.
  if (closed) f.closed = true;
  return records::makeRef(std::move(f));
}

// The lookup result is dereferenced unchecked, so the id must exist in the catalog.
inline const records::Tool& catalogue(std::string_view id) { return *tooling::findCatalogTool(id); }

// A wavy closed outline of n points.
inline std::vector<Point> blob(double cx, double cy, double radius, int n) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    // Dividing by n, not n - 1, keeps the last point one step short of the first; closing the
    // outline is left to the feature's flag.
    const double a = 2 * std::numbers::pi * i / n;
    // Seven waves of 8% each way: a radius of 150 runs between 138 and 162.
    const double r = radius * (1 + 0.08 * std::sin(7 * a));
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// 19 mill setups of 10 layers (2,014 holes, 50 contours of 200 points, a
// pocket and an automatic face per setup) and a lathe setup of 10 layers
// working from imported profiles of 500 points.
inline records::Project bigProject(int contourPoints = 200) {
  records::Project p;
  records::SetupList setups;
  for (int k = 0; k < 19; ++k) {
    records::LayerList layers;
    for (int i = 0; i < 10; ++i) {
      records::Layer l;
      l.id = "l" + std::to_string(k) + "-" + std::to_string(i);
      const int slot = k * 10 + i;
      if (i < 2 && slot < 38) {
        l.tool = catalogue("drill:f16");
        std::vector<Point> holes;
        // Rows of ten, by remainder and integer division: h = 52 lands in column 2, row 5, at (76,
        // 135).
        for (int h = 0; h < 53; ++h) holes.push_back({50.0 + 13 * (h % 10), 50.0 + 17 * (h / 10)});
        l.features = records::makeRef(records::FeatureList{feature(records::FeatureKind::Holes, holes)});
        l.drillCycle = records::DrillCycle::G83;
      } else if (i >= 2 && i < 5 && k * 3 + (i - 2) < 50) {
        // k * 3 + (i - 2) numbers the contours across setups and stops at 50. In setup k = 16 the
        // layers i = 2 and 3 give 48 and 49; i = 4 gives 50 and becomes a facing layer instead.
        l.tool = catalogue("endmill:8");
        l.features = records::makeRef(records::FeatureList{
            feature(records::FeatureKind::Freehand, blob(300, 300, 150, contourPoints), true)});
        records::MillOp op = estimate::defaultMillOp();
        op.sidePasses = 2;
        op.finishPasses = 1;
        l.millOp = op;
        l.totalDepth = 0.5;
        l.depthPerPass = 0.1;
      } else if (i == 5) {
        l.tool = catalogue("endmill:8");
        // The outlines share a centre and never touch: the small one reaches 43.2 at most, the
        // large one comes in to 138.
        l.features = records::makeRef(
            records::FeatureList{feature(records::FeatureKind::Freehand, blob(300, 300, 150, 60)),
                                 feature(records::FeatureKind::Freehand, blob(300, 300, 40, 30))});
        records::MillOp op = estimate::defaultMillOp();
        op.cut = records::MillCut::Pocket;
        l.millOp = op;
      } else {
        l.tool = catalogue("facemill:3");
        l.autoFace = records::AutoFace{};
      }
      layers.push_back(records::makeRef(std::move(l)));
    }
    records::Setup s;
    s.id = "s" + std::to_string(k);
    s.name = "Setup " + std::to_string(k + 1);
    s.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(records::MachineType::Mill));
    s.layers = records::makeRef(std::move(layers));
    setups.push_back(records::makeRef(std::move(s)));
  }

  // Turns a length z and radius r into page points, with z running leftwards from x = 700 and r =
  // 0 on y = 400. For example, z = 12, r = 1.25 gives (100, 462.5). The factor 50 must match page
  // 2's ppi, and 400 the centerline below.
  auto at = [](double z, double r) { return Point{700 - 50 * z, 400 + 50 * r}; };
  auto profile = [&](double base, double wave) {
    std::vector<Point> pts;
    for (int i = 0; i < 500; ++i) {
      // 499 intervals between 500 points, so the last z is exactly 12.
      const double z = 12.0 * i / 499;
      pts.push_back(at(z, base + wave * std::sin(z * 3)));
    }
    return pts;
  };
  records::LayerList lathe;
  // Indexed by the layer number below, whose special cases rely on this order: moving a cycle
  // means moving its stock, profile, follows or depth too.
  const records::LatheCycle cycles[] = {records::LatheCycle::Face,     records::LatheCycle::OdRough,
                                        records::LatheCycle::OdFinish, records::LatheCycle::OdRough,
                                        records::LatheCycle::Drill,    records::LatheCycle::IdRough,
                                        records::LatheCycle::IdFinish, records::LatheCycle::Groove,
                                        records::LatheCycle::Thread,   records::LatheCycle::Cutoff};
  for (int i = 0; i < 10; ++i) {
    records::Layer l;
    l.id = "lathe-" + std::to_string(i);
    l.tool = catalogue(i == 4 ? "drill:f32" : "turntool:od80");
    l.lathe = records::LatheOp{};
    l.lathe->cycle = cycles[i];
    if (i == 0) l.lathe->stock = records::StockBox{at(0, 0), at(12, 1.25), {}};
    // Radii of 0.65 to 0.95, inside the 1.25 stock and outside the bore profile's 0.40 to 0.50.
    if (i == 1 || i == 3) l.lathe->profile = profile(0.8, 0.15);
    if (i == 5) l.lathe->profile = profile(0.45, 0.05);
    // Must spell the id of the roughing layer whose profile this finish shares.
    if (i == 2) l.lathe->follows = "lathe-1";
    if (i == 6) l.lathe->follows = "lathe-5";
    if (i == 4) l.holeDepth = 3;
    lathe.push_back(records::makeRef(std::move(l)));
  }
  records::Setup s;
  s.id = "lathe";
  s.name = "Setup 20";
  s.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(records::MachineType::Lathe));
  s.spindle = records::Spindle::Main;
  s.centerline = records::Centerline{2, {0, 400}, {2000, 400}, records::Spindle::Main, {}};
  s.layers = records::makeRef(std::move(lathe));
  setups.push_back(records::makeRef(std::move(s)));

  p.setups = records::makeRef(std::move(setups));
  records::CalibrationMap cal;
  cal[1].ppi = 72;
  cal[2].ppi = 50;
  p.calibrations = records::makeRef(std::move(cal));
  records::SketchShape box;
  box.id = "s-box";
  box.kind = records::ShapeKind::Box;
  // At page 1's 72 ppi these are 6 and 4.
  box.b = {432, 288};
  p.sketch = records::makeRef(records::SketchList{records::makeRef(box)});
  p.materialId = "aluminum";
  return p;
}

// A store over in-memory services with the project a new window starts with.
struct NewProjectStore {
  NewProjectStore() {
    store::StoreEnv env;
    env.settings = &settings;
    env.materials = &materials;
    env.ids = &ids;
    // Time stands still until a benchmark changes now. The lambda holds this, so the object must
    // stay where it was built.
    env.monoMs = [this] { return now; };
    store = std::make_unique<store::ProjectStore>(env);
  }
  model::MemorySettings settings;
  tooling::MaterialTable materials;
  model::IdSource ids;
  std::int64_t now = 0;
  // Declared last so that it is destroyed first, while the services it was given still exist.
  std::unique_ptr<store::ProjectStore> store;
};

// The same holding the large project.
struct BigProjectStore : NewProjectStore {
  explicit BigProjectStore(records::Project project = bigProject()) { store->loadProject(project, false); }
};

}  // namespace quorrel::bench
