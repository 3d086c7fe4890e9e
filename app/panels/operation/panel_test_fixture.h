/*
 * Supplies the panel tests with a calibrated store, timing computed from its current state, and
 * short helpers for tools, layer patches and drawn paths.
 */
#pragma once
// A store with a scaled print and its live timing queries, for the panel
// view-model tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/store/store_test_fixture.h"
#include "app/store/store_timing.h"
#include "app/tooling/catalog.h"

namespace quorrel::panels::operation::testing {

// The store fixture is a base, so its materials exist before the timing queries are built from
// them.
struct PanelFixture : ::testing::Test, store::testing::StoreFixture {
  PanelFixture() : timings(std::make_unique<store::TimingQueries>(materials)) { openCalibratedPrint(); }

  std::shared_ptr<const estimate::LayerTiming> timing() { return timings->activeLayerTimingQuery(st()); }

  // The lookup result is dereferenced unchecked, so the id must be in the catalog.
  static records::Tool catalogTool(std::string_view id) { return *tooling::findCatalogTool(id); }

  void patchActive(const std::function<void(records::Layer&)>& patch) { s().updateLayer(patch); }

  std::unique_ptr<store::TimingQueries> timings;
};

inline records::Feature freehand(std::string id, std::vector<records::Point> points, int page = 1) {
  records::Feature f;
  f.id = std::move(id);
  f.page = page;
  f.points = std::move(points);
  return f;
}

}  // namespace quorrel::panels::operation::testing
