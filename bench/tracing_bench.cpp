// Following a print outline on a large print: 250,000 thin line pieces and a
// thick outline of 2,000 segments. One pointer move recomputes the followed
// stretch; one click closes the loop round the outline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/canvas/core/profile_tracer.h"

namespace quorrel::canvas {
namespace {

constexpr Point kCentre{421, 595};
constexpr double kRadius = 300;
constexpr int kOutlineSegments = 2000;

Point onOutline(double turn) {
  const double a = 2 * std::numbers::pi * turn;
  return {kCentre.x + kRadius * std::cos(a), kCentre.y + kRadius * std::sin(a)};
}

std::vector<geometry::PrintLine> bigPrint() {
  std::vector<geometry::PrintLine> lines;
  int pieces = 0;
  for (int i = 0; pieces < 250000; ++i) {
    geometry::PrintLine l;
    const double x = 20 + (i % 200) * 4;
    const double y = 20 + (i / 200) * 4.5;
    l.pts = {{x, y}, {x + 3, y + 1}, {x + 3.5, y + 3}};
    l.w = 0.5;
    pieces += 2;
    lines.push_back(std::move(l));
  }
  geometry::PrintLine outline;
  for (int k = 0; k <= kOutlineSegments; ++k)
    outline.pts.push_back(onOutline(static_cast<double>(k) / kOutlineSegments));
  outline.w = 1.5;
  lines.push_back(std::move(outline));
  return lines;
}

const std::vector<geometry::PrintLine>& print() {
  static const auto lines = bigPrint();
  return lines;
}

TraceClick at(Point p) { return TraceClick{p, 1, false, false, true, true, false, {}}; }

// Starts a chain on the outline and warms the net cache.
void startChain(ProfileTracer& t) {
  std::optional<std::string> note;
  t.clear();
  t.click(at(onOutline(0.001)), note);
}

void BM_FollowPointerMove(benchmark::State& state) {
  ProfileTracer t;
  t.setPage(print());
  startChain(t);
  int i = 0;
  for (auto _ : state) {
    // The pointer wanders round the far side: a stretch of about 1,000 segments.
    const auto step = t.followTo(onOutline(0.45 + 0.0001 * (i++ % 100)), 1, true);
    benchmark::DoNotOptimize(step);
  }
}
BENCHMARK(BM_FollowPointerMove)->Unit(benchmark::kMillisecond);

// The pointer back by the start: the stretch closes the loop round the
// outline, and the preview names the side the cutter runs on.
void BM_ClosingPointerMove(benchmark::State& state) {
  ProfileTracer t;
  t.setPage(print());
  startChain(t);
  std::optional<std::string> note;
  t.click(at(onOutline(0.5)), note);
  for (auto _ : state) {
    auto step = t.followTo(onOutline(0.0012), 1, true);
    if (!step || !step->close || !step->net) {
      state.SkipWithError("the stretch did not close");
      break;
    }
    std::vector<Point> loop = t.chain();
    loop.insert(loop.end(), step->pts.begin() + 1, step->pts.end());
    benchmark::DoNotOptimize(t.loopSide(loop, *step->net));
  }
}
BENCHMARK(BM_ClosingPointerMove)->Unit(benchmark::kMillisecond);

void BM_ClickClosesLoop(benchmark::State& state) {
  ProfileTracer t;
  t.setPage(print());
  std::optional<std::string> note;
  for (auto _ : state) {
    state.PauseTiming();
    startChain(t);
    t.click(at(onOutline(0.5)), note);
    state.ResumeTiming();
    const auto done = t.click(at(onOutline(0.0012)), note);
    benchmark::DoNotOptimize(done);
    if (!done || done->points.size() < kOutlineSegments) state.SkipWithError("the loop did not close");
  }
}
BENCHMARK(BM_ClickClosesLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorrel::canvas

BENCHMARK_MAIN();
