// The print line graph on synthetic drawing pages of growing size: a ruled
// grid of plates whose lines join at every crossing (one big connected
// outline), a drilled hole pattern in each plate and hatching across it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/geometry/print_net.h"
#include "app/geometry/sketch_geometry.h"

namespace {

using quorrel::geometry::PrintCircle;
using quorrel::geometry::PrintLine;
using quorrel::geometry::PrintNet;
using quorrel::records::Point;
namespace geo = quorrel::geometry;

constexpr double kPageW = 3370;  // an A0 sheet in points
constexpr double kPageH = 2384;
constexpr int kCircleSides = 48;

struct Page {
  std::vector<PrintLine> lines;
  int cols = 0;
  int rows = 0;
  double cell = 0;
  std::size_t pieces = 0;
};

PrintLine line(std::vector<Point> pts) {
  PrintLine l;
  l.pts = std::move(pts);
  l.w = 0.5;
  return l;
}

// About `target` straight pieces on one page.
Page makePage(std::size_t target) {
  // Per plate: 4 holes of 48 pieces, 6 hatch lines, 2 grid pieces.
  const double perPlate = 4 * kCircleSides + 6 + 2;
  const double plates = static_cast<double>(target) / perPlate;
  Page page;
  page.cols = std::max(1, static_cast<int>(std::round(std::sqrt(plates * kPageW / kPageH))));
  page.rows = std::max(1, static_cast<int>(std::round(plates / page.cols)));
  page.cell = std::min(kPageW / page.cols, kPageH / page.rows);
  const double c = page.cell;

  // The grid: each rule one line with a point at every crossing.
  for (int r = 0; r <= page.rows; ++r) {
    std::vector<Point> pts;
    for (int k = 0; k <= page.cols; ++k) pts.push_back({k * c, r * c});
    page.lines.push_back(line(pts));
  }
  for (int k = 0; k <= page.cols; ++k) {
    std::vector<Point> pts;
    for (int r = 0; r <= page.rows; ++r) pts.push_back({k * c, r * c});
    page.lines.push_back(line(pts));
  }
  for (int r = 0; r < page.rows; ++r) {
    for (int k = 0; k < page.cols; ++k) {
      const double x0 = k * c, y0 = r * c;
      for (int h = 0; h < 4; ++h) {
        const Point centre{x0 + c * (0.3 + 0.4 * (h % 2)), y0 + c * (0.3 + 0.4 * (h / 2))};
        const double radius = c * 0.08;
        PrintLine hole;
        for (int s = 0; s <= kCircleSides; ++s) {
          const double t = 2 * std::numbers::pi * s / kCircleSides;
          hole.pts.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
        }
        hole.pts.back() = hole.pts.front();
        hole.w = 0.5;
        hole.circle = PrintCircle{centre, radius};
        page.lines.push_back(hole);
      }
      for (int h = 1; h <= 6; ++h) {
        const double f = h / 7.0;
        page.lines.push_back(line({{x0 + c * f, y0 + c * 0.02}, {x0 + c * 0.02, y0 + c * f}}));
      }
    }
  }
  for (const PrintLine& l : page.lines) page.pieces += l.pts.size() - 1;
  return page;
}

const Page& pageFor(std::size_t target) {
  static std::vector<std::pair<std::size_t, Page>> cache;
  for (const auto& [t, p] : cache) {
    if (t == target) return p;
  }
  cache.emplace_back(target, makePage(target));
  return cache.back().second;
}

void setCounters(benchmark::State& state, const Page& page, const PrintNet* net = nullptr) {
  state.counters["pieces"] = static_cast<double>(page.pieces);
  if (net) {
    state.counters["nodes"] = static_cast<double>(net->nodes.size());
    state.counters["segs"] = static_cast<double>(net->segs.size());
  }
}

void BM_BuildPrintNet(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  PrintNet net;
  for (auto _ : state) {
    net = geo::buildPrintNet(page.lines);
    benchmark::DoNotOptimize(net.segs.data());
  }
  setCounters(state, page, &net);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

// A way along the ruled grid from the top left plate to the bottom right one:
// the search covers the whole connected grid.
void BM_PathAcrossPage(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  const PrintNet net = geo::buildPrintNet(page.lines);
  const double c = page.cell;
  const auto from = geo::snapToNet(net, {c * 0.5, 0}, 1);
  const auto to = geo::snapToNet(net, {page.cols * c - c * 0.5, page.rows * c}, 1);
  if (!from || !to) {
    state.SkipWithError("no snap");
    return;
  }
  for (auto _ : state) {
    auto path = geo::pathAlongPrint(net, *from, *to);
    benchmark::DoNotOptimize(path);
  }
  setCounters(state, page, &net);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

// The closed loop through one side of a plate in the middle of the page.
void BM_LoopThroughPlate(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  const PrintNet net = geo::buildPrintNet(page.lines);
  const double c = page.cell;
  const auto snap = geo::snapToNet(net, {(page.cols / 2 + 0.5) * c, (page.rows / 2) * c}, 1);
  if (!snap) {
    state.SkipWithError("no snap");
    return;
  }
  for (auto _ : state) {
    auto loop = geo::loopThrough(net, *snap);
    benchmark::DoNotOptimize(loop);
  }
  setCounters(state, page, &net);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

// A traced hole: its cutter side and the segments it used.
void BM_HoleLoopInsideAndUsed(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  const PrintNet net = geo::buildPrintNet(page.lines);
  const double c = page.cell;
  const auto snap = geo::snapToNet(net, {(page.cols / 2 + 0.3) * c + c * 0.08, (page.rows / 2 + 0.3) * c}, 1);
  const auto loop = snap ? geo::loopThrough(net, *snap) : std::nullopt;
  if (!loop) {
    state.SkipWithError("no loop");
    return;
  }
  bool inside = false;
  for (auto _ : state) {
    inside = geo::loopIsInside(net, loop->pts);
    auto used = geo::usedSegments(net, loop->pts, 0.75);
    benchmark::DoNotOptimize(used);
  }
  state.counters["inside"] = inside ? 1 : 0;
  setCounters(state, page, &net);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

// Pointer work on every move: the line under it (through the page's line
// cells, made once) and the snap on the net.
void BM_PickAndSnap(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  const PrintNet net = geo::buildPrintNet(page.lines);
  const geo::PrintLineCells cells = geo::printLineCells(page.lines);
  const Point p{page.cols * page.cell * 0.5 + 0.2, page.rows * page.cell * 0.5 + 0.3};
  for (auto _ : state) {
    benchmark::DoNotOptimize(geo::pickPrintLine(page.lines, cells, p, 3));
    benchmark::DoNotOptimize(geo::snapToNet(net, p, 3));
  }
  setCounters(state, page, &net);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

// Every hole of one size from one click.
void BM_PickHoleCircles(benchmark::State& state) {
  const Page& page = pageFor(static_cast<std::size_t>(state.range(0)));
  const double c = page.cell;
  const Point p{(page.cols / 2 + 0.3) * c, (page.rows / 2 + 0.3) * c};
  std::size_t found = 0;
  for (auto _ : state) {
    const auto holes = geo::pickHoleCircles(page.lines, p, 3);
    found = holes.centers.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["holes"] = static_cast<double>(found);
  setCounters(state, page);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(page.pieces));
}

#define PAGE_ARGS Arg(10'000)->Arg(50'000)->Arg(250'000)->Arg(1'000'000)
#define PAGE_SIZES PAGE_ARGS->Unit(benchmark::kMillisecond)->Complexity()
// Queries that should stay about the pointer, in microseconds.
#define LOCAL_QUERY PAGE_ARGS->Unit(benchmark::kMicrosecond)->Complexity()

BENCHMARK(BM_BuildPrintNet)->PAGE_SIZES;
BENCHMARK(BM_PathAcrossPage)->PAGE_SIZES;
BENCHMARK(BM_LoopThroughPlate)->LOCAL_QUERY;
BENCHMARK(BM_HoleLoopInsideAndUsed)->PAGE_SIZES;
BENCHMARK(BM_PickAndSnap)->LOCAL_QUERY;
BENCHMARK(BM_PickHoleCircles)->PAGE_SIZES;

}  // namespace
