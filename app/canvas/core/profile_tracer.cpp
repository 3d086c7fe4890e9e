/*
 * Turns clicks on a print into a chain of page points, kept as runs so that the last one can be
 * undone as a whole. click() is the way in: it hands over to clickArc() for an arc, asks
 * followTo() for a path along the print's lines, or else places a single corner, and it returns
 * the chain only when a click ends it. followTo() works on graphs that NetCache builds per stroke
 * class on first use. setPage() has to supply a page's lines before Follow has anything to walk,
 * and both it and finish() clear the chain.
 */
#include "app/canvas/core/profile_tracer.h"

#include <algorithm>
#include <cmath>

#include "app/geometry/sketch_geometry.h"

namespace quorrel::canvas {

namespace {

// The Px tolerances are multiplied by pxToPage where they are used, so their reach on screen is
// the same at any zoom. kNetSnap stays in page units because it tests points already placed, not a
// hand's aim.
constexpr double kNetPickPx = 9;
constexpr double kNetSnap = 0.75;  // page units
constexpr double kLastPointPx = 5;
constexpr double kCloseLinePx = 8;
constexpr double kAlignPx = 6;

// The node of the graph at p, when p lies on one within the net snap.
std::optional<int> nodeAt(const geometry::PrintNet& net, Point p) {
  const auto s = geometry::snapToNet(net, p, kNetSnap);
  if (!s) return std::nullopt;
  const auto& seg = net.segs[static_cast<std::size_t>(s->seg)];
  for (int n : {seg.a, seg.b}) {
    if (geometry::dist(net.nodes[static_cast<std::size_t>(n)], p) <= kNetSnap) return n;
  }
  return std::nullopt;
}

}  // namespace

// The span is kept, not copied, so the caller's lines must outlive the cache.
NetCache::NetCache(std::span<const geometry::PrintLine> lines)
    : lines_(lines), cells_(geometry::printLineCells(lines)) {}

// The graphs sit behind unique_ptr, so a returned reference or a FollowStep's net stays valid
// while more graphs are added, and ends when setPage() replaces the cache.
const geometry::PrintNet& NetCache::net(const std::string& key) {
  auto& slot = nets_[key];
  if (!slot) {
    std::vector<geometry::PrintLine> same;
    for (const auto& l : lines_) {
      if (geometry::strokeClassKey(l) == key) same.push_back(l);
    }
    slot = std::make_unique<geometry::PrintNet>(geometry::buildPrintNet(same));
  }
  return *slot;
}

void ProfileTracer::setPage(std::span<const geometry::PrintLine> lines) {
  cache_ = NetCache(lines);
  clear();
  sub_ = lines.empty() ? SubTool::Line : SubTool::Follow;
  lastStraight_ = sub_;
}

void ProfileTracer::clear() {
  chain_.clear();
  runStarts_.clear();
  arcEnd_.reset();
}

bool ProfileTracer::switchSubTool(SubTool sub) {
  if (sub == SubTool::Follow && cache_.empty()) return false;
  sub_ = sub;
  // Arc is not recorded here, so lastStraight_ keeps naming the sub-tool to go back to once the
  // arc is done.
  if (sub != SubTool::Arc) lastStraight_ = sub;
  arcEnd_.reset();
  return true;
}

void ProfileTracer::restoreStraight() {
  sub_ = lastStraight_;
  arcEnd_.reset();
}

bool ProfileTracer::undoLastRun() {
  if (arcEnd_) {
    arcEnd_.reset();
    return true;
  }
  if (runStarts_.empty()) return false;
  // Each entry is the chain's length before its run: runs of 1, 4 and 1 points have the starts 0,
  // 1 and 5, so undoing the last cuts the chain back to 5 points.
  chain_.resize(runStarts_.back());
  runStarts_.pop_back();
  return true;
}

void ProfileTracer::addRun(std::span<const Point> pts) {
  // An empty run would share its start with the next one, and alignToEarlier() relies on each run
  // having a last point.
  if (pts.empty()) return;
  runStarts_.push_back(chain_.size());
  chain_.insert(chain_.end(), pts.begin(), pts.end());
}

std::optional<ProfileTracer::NetHit> ProfileTracer::netAt(Point p, double tol,
                                                          const geometry::PrintNet* preferred) {
  // The chain's own graph wins whenever it is within tolerance, even if a line of another stroke
  // class lies nearer to the click.
  if (preferred) {
    if (auto s = geometry::snapToNet(*preferred, p, tol)) return NetHit{preferred, *s};
  }
  const auto lines = cache_.lines();
  const int i = geometry::pickPrintLine(lines, cache_.cells(), p, tol);
  if (i < 0) return std::nullopt;
  const auto& net = cache_.net(geometry::strokeClassKey(lines[static_cast<std::size_t>(i)]));
  if (auto s = geometry::snapToNet(net, p, tol)) return NetHit{&net, *s};
  return std::nullopt;
}

std::optional<FollowStep> ProfileTracer::followTo(Point p, double pxToPage, bool mayClose) {
  if (cache_.empty()) return std::nullopt;
  const double pick = kNetPickPx * pxToPage;
  const geometry::PrintNet* preferred = nullptr;
  if (!chain_.empty()) {
    for (const auto& [key, net] : cache_.built()) {
      if (geometry::snapToNet(*net, chain_.back(), kNetSnap)) {
        preferred = net.get();
        break;
      }
    }
  }
  const auto hit = netAt(p, pick, preferred);
  if (!hit) return std::nullopt;
  const auto& net = *hit->net;
  const Point to = hit->snap.at;
  if (chain_.empty()) {
    if (mayClose) {
      if (auto loop = geometry::loopThrough(net, hit->snap); loop && loop->simple) {
        return FollowStep{std::move(loop->pts), true, true, &net};
      }
    }
    return FollowStep{{to}, false, true, nullptr};
  }
  const Point last = chain_.back();
  const auto from = geometry::snapToNet(net, last, kNetSnap);
  // The chain's end is not on the clicked line's graph, so there is no path to look for: the step
  // is a straight piece marked unjoined, which click() turns into the message.
  if (!from) return FollowStep{{last, to}, false, false, nullptr};
  if (mayClose && geometry::dist(to, chain_.front()) <= pick) {
    if (const auto first = geometry::snapToNet(net, chain_.front(), kNetSnap)) {
      // With one point placed, clicking it again takes the loop through it, here without the test
      // for a simple loop. The loop goes behind that point because click() drops a step's first
      // point when the chain is not empty.
      if (chain_.size() == 1) {
        if (auto loop = geometry::loopThrough(net, *first)) {
          std::vector<Point> pts{chain_.front()};
          pts.insert(pts.end(), loop->pts.begin(), loop->pts.end());
          return FollowStep{std::move(pts), true, true, &net};
        }
      } else {
        // The closing way may not run back over the chain, leave through the
        // corner it came from, or arrive through the corner it left by.
        geometry::PathOptions opt;
        opt.avoid = geometry::usedSegments(net, chain_);
        opt.notFrom = nodeAt(net, chain_[chain_.size() - 2]);
        opt.notTo = nodeAt(net, chain_[1]);
        if (auto path = geometry::pathAlongPrint(net, *from, *first, opt); path && path->size() >= 2) {
          // The path ends on the chain's first point, which finish() repeats itself.
          path->pop_back();
          return FollowStep{std::move(*path), true, true, &net};
        }
      }
    }
  }
  if (auto path = geometry::pathAlongPrint(net, *from, hit->snap))
    return FollowStep{std::move(*path), false, true, nullptr};
  return FollowStep{{last, to}, false, false, nullptr};
}

Aligned ProfileTracer::alignToEarlier(Point p, double pxToPage, std::span<const Point> extra) const {
  std::vector<Point> ends;
  ends.reserve(runStarts_.size() + extra.size());
  for (std::size_t i = 0; i < runStarts_.size(); ++i) {
    // A run ends just before the next one starts: starts 0, 1 and 5 in a chain of 6 give the
    // points at 0, 4 and 5. Points inside a followed or arc run are left out.
    const std::size_t end = i + 1 < runStarts_.size() ? runStarts_[i + 1] : chain_.size();
    ends.push_back(chain_[end - 1]);
  }
  ends.insert(ends.end(), extra.begin(), extra.end());
  return alignToPoints(p, ends, kAlignPx * pxToPage);
}

std::vector<Point> ProfileTracer::arcThrough(Point through) const {
  if (!arcEnd_ || chain_.empty()) return {};
  records::SketchShape arc;
  arc.kind = records::ShapeKind::Arc;
  arc.a = chain_.back();
  arc.m = through;
  arc.b = *arcEnd_;
  // Three points in line have no circle, so the pending arc comes back as its straight chord.
  if (!geometry::circleThrough3(arc.a, arc.m, arc.b)) return {arc.a, arc.b};
  auto pts = geometry::shapePolyline(arc);
  // The ends exactly as chosen, not as the trigonometry lands them.
  pts.front() = arc.a;
  pts.back() = arc.b;
  return pts;
}

CutterSide ProfileTracer::loopSide(const std::vector<Point>& loop, const geometry::PrintNet& net) const {
  if (side_ != CutterSide::Auto) return side_;
  return geometry::loopIsInside(net, loop) ? CutterSide::In : CutterSide::Out;
}

std::vector<Point> ProfileTracer::orientLoop(std::vector<Point> loop, const geometry::PrintNet& net,
                                             bool flip) const {
  const CutterSide side = loopSide(loop, net);
  // The cutter runs left of travel; on screen (y down) a clockwise loop keeps
  // it outside.
  const bool clockwise = geometry::shoelaceSum(loop) > 0;
  // The bracket says whether the loop should be clockwise: Out without flip, or In with it.
  // Reversing from the second point on keeps the starting point.
  if (clockwise != ((side == CutterSide::Out) != flip)) std::reverse(loop.begin() + 1, loop.end());
  return loop;
}

std::optional<TraceFinish> ProfileTracer::finish(bool closed) {
  std::optional<TraceFinish> out;
  if (chain_.size() >= 2) {
    // A close asked for with only two points gives an open chain.
    out = TraceFinish{chain_, closed && chain_.size() >= 3};
    if (out->closed) out->points.push_back(out->points.front());
  }
  clear();
  return out;
}

std::optional<TraceFinish> ProfileTracer::clickArc(const TraceClick& c) {
  const double px = c.pxToPage;
  const bool closes = c.mayClose && chain_.size() >= 2;
  if (!arcEnd_) {
    Point end = c.exact ? c.p : alignToEarlier(c.p, px, c.alignTo).p;
    if (closes && geometry::dist(end, chain_.front()) <= kCloseLinePx * px) end = chain_.front();
    // An end on top of the last point is ignored, so the next click chooses an end again.
    if (geometry::dist(end, chain_.back()) > 1e-9) arcEnd_ = end;
    return std::nullopt;
  }
  // A point in line with both ends makes no arc: wait for another.
  if (!geometry::circleThrough3(chain_.back(), c.p, *arcEnd_)) return std::nullopt;
  const auto pts = arcThrough(c.p);
  // Exact equality is enough because the snap above copies the first point itself into the end.
  const bool closing = closes && *arcEnd_ == chain_.front();
  arcEnd_.reset();
  sub_ = lastStraight_;
  if (closing) {
    // The arc's ends are the chain's last and first points already.
    chain_.insert(chain_.end(), pts.begin() + 1, pts.end() - 1);
    return finish(true);
  }
  addRun(std::span<const Point>(pts).subspan(1));
  return std::nullopt;
}

std::optional<TraceFinish> ProfileTracer::click(const TraceClick& c, std::optional<std::string>& message) {
  const double px = c.pxToPage;
  // An arc needs a point to start from, so with an empty chain the click falls through and places
  // a plain corner.
  if (sub_ == SubTool::Arc && !chain_.empty()) return clickArc(c);
  if (sub_ == SubTool::Follow && !c.shift && !c.exact) {
    if (auto step = followTo(c.p, px, c.mayClose)) {
      const bool empty = chain_.empty();
      std::span<const Point> add = step->pts;
      if (!empty && !add.empty()) add = add.subspan(1);
      if (step->close) {
        std::vector<Point> loop = chain_;
        loop.insert(loop.end(), add.begin(), add.end());
        if (c.contour && step->net) loop = orientLoop(std::move(loop), *step->net, c.flip);
        chain_ = std::move(loop);
        return finish(true);
      }
      // Clicking the last point again ends the chain open. This comes before the message and
      // addRun(), so ending adds neither a notice nor a run.
      if (!empty && geometry::dist(step->pts.back(), chain_.back()) <= kLastPointPx * px) return finish();
      if (!step->joined) message = kNotJoinedMessage;
      addRun(add);
      return std::nullopt;
    }
  }
  Point q = c.p;
  if (c.shift && !chain_.empty()) {
    q = geometry::angleSnap(chain_.back(), c.p);
  } else if (!c.exact) {
    q = alignToEarlier(c.p, px, c.alignTo).p;
  }
  if (!chain_.empty() && geometry::dist(q, chain_.back()) <= kLastPointPx * px) return finish();
  // Tested after the last point, so where both are in reach the chain ends open. At 0.5 page units
  // a pixel the reach is 4 units here and 2.5 there.
  if (c.mayClose && chain_.size() >= 3 && geometry::dist(q, chain_.front()) <= kCloseLinePx * px) {
    return finish(true);
  }
  const Point one[] = {q};
  addRun(one);
  return std::nullopt;
}

}  // namespace quorrel::canvas
