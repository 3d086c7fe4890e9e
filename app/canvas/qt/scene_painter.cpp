#include "app/canvas/qt/scene_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "app/ui/theme.h"

namespace quorrel::canvas {

namespace {

QColor qcolor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

QPen penFor(const Style& s, double scale) {
  const double widthPage = s.width.page(scale);
  QPen pen(qcolor(*s.stroke));
  pen.setWidthF(widthPage);
  pen.setCapStyle(s.round ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(s.round ? Qt::RoundJoin : Qt::MiterJoin);
  if (!s.dashPx.empty()) {
    // Qt counts dashes in pen widths.
    const double widthPx = std::max(widthPage * scale, 1e-6);
    QList<qreal> dash;
    for (double d : s.dashPx) dash.push_back(d / widthPx);
    if (dash.size() % 2 == 1) dash.push_back(dash.back());
    pen.setDashPattern(dash);
  }
  return pen;
}

// Where a primitive can paint, in view pixels (generous for labels).
QRectF viewBounds(const Prim& prim, const ViewTransform& t) {
  const double s = t.scale;
  const double pen = (prim.style.stroke ? prim.style.width.page(s) * s : 0) / 2 + 2;
  auto box = [&](double x0, double y0, double x1, double y1) {
    return QRectF(QPointF(t.x + x0 * s - pen, t.y + y0 * s - pen),
                  QPointF(t.x + x1 * s + pen, t.y + y1 * s + pen));
  };
  switch (prim.kind) {
    case Prim::Kind::Path: {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const auto& pts : prim.paths) {
        for (const auto& q : pts) {
          x0 = std::min(x0, q.x);
          y0 = std::min(y0, q.y);
          x1 = std::max(x1, q.x);
          y1 = std::max(y1, q.y);
        }
      }
      return x0 > x1 ? QRectF() : box(x0, y0, x1, y1);
    }
    case Prim::Kind::Circle: {
      const double r = prim.r.page(s);
      const double cx = prim.c.x + prim.dxPx / s;
      const double cy = prim.c.y + prim.dyPx / s;
      return box(cx - r, cy - r, cx + r, cy + r);
    }
    case Prim::Kind::Rect:
      return box(prim.c.x, prim.c.y, prim.c2.x, prim.c2.y);
    case Prim::Kind::Label: {
      const double x = t.x + prim.c.x * s + prim.dxPx;
      const double y = t.y + prim.c.y * s + prim.dyPx;
      return QRectF(x - 40, y - 3 * prim.sizePx, 1000, 5 * prim.sizePx);
    }
    case Prim::Kind::Image:
      return QRectF(-1e9, -1e9, 2e9, 2e9);
  }
  return {};
}

void applyStyle(QPainter& p, const Style& s, double scale) {
  p.setPen(s.stroke ? penFor(s, scale) : QPen(Qt::NoPen));
  p.setBrush(s.fill ? QBrush(qcolor(*s.fill)) : QBrush(Qt::NoBrush));
  p.setOpacity(s.opacity);
}

// The stretch of segment a-b inside `r`, as fractions of it; none when it
// misses.
std::optional<std::pair<double, double>> clipSegment(const Point& a, const Point& b, const QRectF& r) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left(), r.right() - a.x, a.y - r.top(), r.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, u);
    } else {
      t1 = std::min(t1, u);
    }
  }
  if (t0 > t1) return std::nullopt;
  return std::pair{t0, t1};
}

// Adds the dashes of a polyline that lie in `reach` to `out`, each as a
// piece of the line (a dash round a corner keeps its join). The pattern
// (page units, on and off) runs from the start of the line, and is found
// by arithmetic at each stretch in reach, so that the dashes are the same
// whatever part of the view is painted, and a long line zoomed far in
// costs only what shows.
void addDashes(QPainterPath& out, const std::vector<Point>& pts, bool closed,
               const std::vector<double>& pattern, const QRectF& reach) {
  // Where each element of the pattern ends, from the start of a cycle.
  std::vector<double> cum{0};
  for (double d : pattern) cum.push_back(cum.back() + d);
  const double total = cum.back();
  const std::size_t n = pts.size();
  const std::size_t m = n - 1 + (closed && n > 1 ? 1 : 0);
  // Enough for any view; a bound for patterns of almost nothing.
  constexpr long kMostPieces = 1'000'000;
  long pieces = 0;
  double pos = 0;
  bool open = false;  // a dash runs on from the previous segment
  for (std::size_t i = 0; i < m; ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const auto in = clipSegment(a, b, reach);
    if (!in || !(length > 0) || !(total > 0)) {
      open = open && length == 0;
      pos += length;
      continue;
    }
    auto at = [&](double u) {
      return QPointF(a.x + (b.x - a.x) * u / length, a.y + (b.y - a.y) * u / length);
    };
    double u = in->first * length;
    const double end = in->second * length;
    if (u > 0) open = false;
    // The pattern element at u. Its ends are reckoned from the start of
    // the line, never from u, so that every part of the view puts them on
    // the same points to the last bit.
    double cycle = std::floor((pos + u) / total);
    std::size_t k = 0;
    while (k + 1 < pattern.size() && pos + u >= cycle * total + cum[k + 1]) ++k;
    while (u < end && pieces < kMostPieces) {
      const double boundary = cycle * total + cum[k + 1] - pos;
      const double next = std::min(boundary, end);
      if (k % 2 == 0 && next > u) {
        if (!open) out.moveTo(at(u));
        out.lineTo(at(next));
        open = true;
        ++pieces;
      }
      if (next < boundary) break;
      u = next;
      if (++k == pattern.size()) {
        k = 0;
        cycle += 1;
      }
      if (k % 2 == 1) open = false;
    }
    if (end < length) open = false;
    pos += length;
  }
}

// A stretch of a polyline to stroke.
struct Run {
  std::vector<QPointF> pts;
  bool closed = false;
};

void addRun(QPainterPath& path, const Run& r) {
  path.moveTo(r.pts.front());
  for (std::size_t i = 1; i < r.pts.size(); ++i) path.lineTo(r.pts[i]);
  if (r.closed) path.closeSubpath();
}

// The stretches of a solid polyline that can reach `reach`. Stroking a long
// outline of which a few pixels show costs as much as the whole. A stretch
// keeps one segment more at each end, so that it is cut only at points
// outside, where its end differs from the join of the whole line. False
// when all of it is kept.
bool addRuns(std::vector<Run>& runs, const std::vector<Point>& pts, bool closed, const QRectF& reach) {
  const std::size_t n = pts.size();
  const std::size_t m = n - 1 + (closed && n > 1 ? 1 : 0);
  std::vector<char> keep(m);
  for (std::size_t i = 0; i < m; ++i) keep[i] = clipSegment(pts[i], pts[(i + 1) % n], reach).has_value();
  std::vector<char> near(m);
  bool all = true;
  for (std::size_t i = 0; i < m; ++i) {
    const bool before = i > 0 ? keep[i - 1] : (closed && keep[m - 1]);
    const bool after = i + 1 < m ? keep[i + 1] : (closed && keep[0]);
    near[i] = keep[i] || before || after;
    all = all && near[i];
  }
  if (all) {
    Run r;
    for (const auto& q : pts) r.pts.emplace_back(q.x, q.y);
    r.closed = closed;
    runs.push_back(std::move(r));
    return false;
  }
  // A closed line is walked from a stretch left out, so that none is cut
  // where it closes.
  std::size_t first = 0;
  if (closed) {
    while (near[first]) ++first;
  }
  bool open = false;
  for (std::size_t k = 0; k < m; ++k) {
    const std::size_t i = (first + k) % m;
    if (near[i]) {
      if (!open) runs.push_back({{QPointF(pts[i].x, pts[i].y)}, false});
      open = true;
      runs.back().pts.emplace_back(pts[(i + 1) % n].x, pts[(i + 1) % n].y);
    } else {
      open = false;
    }
  }
  return true;
}

// Fills and strokes a path primitive, stroking only what can reach `reach`
// (page units).
void drawPathPrim(QPainter& p, const Prim& prim, double scale, const QRectF& reach) {
  applyStyle(p, prim.style, scale);
  QPainterPath whole;
  whole.setFillRule(prim.style.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const auto& pts : prim.paths) {
    if (pts.empty()) continue;
    whole.moveTo(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) whole.lineTo(pts[i].x, pts[i].y);
    if (prim.closed) whole.closeSubpath();
  }
  if (!prim.style.stroke) {
    p.drawPath(whole);
    return;
  }
  QPainterPath stroke;
  if (!prim.style.dashPx.empty()) {
    // Dashed by hand: Qt's dasher skips the dashes outside the device by an
    // estimate that moves the rest, so that parts of the view painted apart
    // would not meet.
    std::vector<double> pattern;
    for (double d : prim.style.dashPx) pattern.push_back(std::max(d, 0.0) / scale);
    if (pattern.size() % 2 == 1) pattern.push_back(pattern.back());
    for (const auto& pts : prim.paths) {
      if (!pts.empty()) addDashes(stroke, pts, prim.closed, pattern, reach);
    }
  } else {
    std::vector<Run> runs;
    bool cut = false;
    for (const auto& pts : prim.paths) {
      if (!pts.empty()) cut = addRuns(runs, pts, prim.closed, reach) || cut;
    }
    if (!cut) {
      p.drawPath(whole);
      return;
    }
    // One path: where stretches meet (outside), the stroke is not laid twice.
    for (const auto& r : runs) addRun(stroke, r);
  }
  if (prim.style.fill) {
    const QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    p.drawPath(whole);
    p.setPen(pen);
  }
  QPen pen = p.pen();
  pen.setStyle(Qt::SolidLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(stroke);
}

}  // namespace

void PageImage::setImage(const QImage& image) {
  if (!image.isNull() && image.cacheKey() == key_) return;
  key_ = image.isNull() ? 0 : image.cacheKey();
  levels_.clear();
  scaled_ = QImage();
  // In the format of the view's picture, so that drawing it is a copy.
  if (!image.isNull()) levels_.push_back(image.convertToFormat(QImage::Format_RGB32));
}

const QImage& PageImage::levelFor(int width) {
  // The smallest halved copy still at least as wide as wanted.
  while (levels_.back().width() / 2 >= width && levels_.back().width() > 1) {
    const QImage& last = levels_.back();
    levels_.push_back(last.scaled(last.width() / 2, std::max(1, last.height() / 2), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation));
  }
  for (const auto& l : levels_) {
    if (l.width() / 2 < width) return l;
  }
  return levels_.back();
}

namespace {

QSize shownSize(double pageW, double pageH, double scale, double dpr) {
  return {std::max(1, static_cast<int>(std::lround(pageW * scale * dpr))),
          std::max(1, static_cast<int>(std::lround(pageH * scale * dpr)))};
}

}  // namespace

namespace {

// Draws the part of the page shown at `shown` (view units) into a 32-bit
// image, each pixel the bitmap's pixel under its centre: Qt's scaled draw
// does the same at several times the cost, and zoomed in this is most of
// the view. The bitmap is opaque, so its pixels are copied. False when the
// image is of another kind.
bool enlargeInto(QImage& device, const QImage& bitmap, const QRectF& shown, const QRectF& part, double dpr) {
  const auto f = device.format();
  if (bitmap.format() != QImage::Format_RGB32 ||
      (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32))
    return false;
  // Device pixels whose centres lie in the part.
  const int x0 = std::max(0, static_cast<int>(std::ceil(part.left() * dpr - 0.5)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(part.top() * dpr - 0.5)));
  const int x1 = std::min(device.width(), static_cast<int>(std::ceil(part.right() * dpr - 0.5)));
  const int y1 = std::min(device.height(), static_cast<int>(std::ceil(part.bottom() * dpr - 0.5)));
  if (x0 >= x1 || y0 >= y1) return true;
  const double kx = bitmap.width() / (shown.width() * dpr);
  const double ky = bitmap.height() / (shown.height() * dpr);
  const double left = shown.left() * dpr;
  const double top = shown.top() * dpr;
  std::vector<int> column(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x)
    column[x - x0] = std::clamp(static_cast<int>(std::floor((x + 0.5 - left) * kx)), 0, bitmap.width() - 1);
  int last = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = std::clamp(static_cast<int>(std::floor((y + 0.5 - top) * ky)), 0, bitmap.height() - 1);
    auto* dst = reinterpret_cast<QRgb*>(device.scanLine(y)) + x0;
    if (sy == last) {
      // Zoomed in, rows repeat: a copy of the row above.
      std::memcpy(dst, reinterpret_cast<const QRgb*>(device.constScanLine(y - 1)) + x0,
                  sizeof(QRgb) * static_cast<std::size_t>(x1 - x0));
      continue;
    }
    last = sy;
    const auto* src = reinterpret_cast<const QRgb*>(bitmap.constScanLine(sy));
    for (int x = 0; x < x1 - x0; ++x) dst[x] = src[column[x]] | 0xff000000u;
  }
  return true;
}

}  // namespace

void PageImage::prepare(double pageW, double pageH, double scale, double dpr) {
  if (levels_.empty()) return;
  const QSize want = shownSize(pageW, pageH, scale, dpr);
  const QImage& full = levels_.front();
  if (want.width() > full.width() || want == full.size() || scaled_.size() == want) return;
  scaled_ = levelFor(want.width()).scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PageImage::draw(QPainter& p, double pageW, double pageH, double scale, const QRectF& view, bool cache) {
  if (levels_.empty()) return;
  const double dpr = p.device()->devicePixelRatioF();
  // Drawn in device space: an image of the shown size is a plain copy, not
  // a scaled draw through the world transform.
  const QRectF shown = p.worldTransform().mapRect(QRectF(0, 0, pageW, pageH));
  const QSize want = shownSize(pageW, pageH, scale, dpr);
  const QImage& full = levels_.front();
  p.save();
  p.resetTransform();
  if (want.width() > full.width()) {
    // Zoomed past the bitmap: only the part in view, pixels enlarged. The
    // part is taken from the whole view, not the painted area, so that
    // areas painted apart pick the same pixels.
    const QRectF part = shown.intersected(view);
    auto* device = dynamic_cast<QImage*>(p.device());
    if (!part.isEmpty() && device && enlargeInto(*device, full, shown, part, dpr)) {
      // Done by hand.
    } else if (!part.isEmpty()) {
      const double k = full.width() / shown.width();
      const QRectF source((part.left() - shown.left()) * k, (part.top() - shown.top()) * k, part.width() * k,
                          part.height() * k);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(part, full, source);
    }
    p.restore();
    return;
  }
  // Halves round up alike on both sides of zero, so that areas painted
  // apart (at other origins) put the page on the same pixels.
  const QPointF at(std::floor(shown.left() * dpr + 0.5) / dpr, std::floor(shown.top() * dpr + 0.5) / dpr);
  QImage one;
  const QImage* img = &full;
  if (want != full.size()) {
    if (cache) {
      prepare(pageW, pageH, scale, dpr);
      img = &scaled_;
    } else {
      one = levelFor(want.width()).scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      img = &one;
    }
  }
  p.drawImage(QRectF(at, QSizeF(img->width(), img->height()) / dpr), *img, QRectF(img->rect()));
  p.restore();
}

static void paintPrims(QPainter& p, std::span<const Prim> scene, const ViewTransform& t, PageImage& page,
                       double pageW, double pageH, bool cachePage, const QRectF& area, const QRectF& view) {
  const QTransform world(t.scale, 0, 0, t.scale, t.x, t.y);
  const double s = t.scale;
  // The page bitmap is opaque: what lies under it (its shadow) is painted
  // only around it, not over the whole view to be covered again.
  const auto image = std::find_if(scene.begin(), scene.end(),
                                  [](const Prim& prim) { return prim.kind == Prim::Kind::Image; });
  QRegion aroundPage = QRegion(area.toAlignedRect());
  if (image != scene.begin() && image != scene.end() && !page.empty()) {
    const QRectF shown = world.mapRect(QRectF(0, 0, pageW, pageH));
    // A pixel inside its edges, so that no pixel it only partly covers is left out.
    const QRect inside(
        QPoint(static_cast<int>(std::ceil(shown.left())) + 1, static_cast<int>(std::ceil(shown.top())) + 1),
        QPoint(static_cast<int>(std::floor(shown.right())) - 2,
               static_cast<int>(std::floor(shown.bottom())) - 2));
    aroundPage = QRegion(area.toAlignedRect()).subtracted(QRegion(inside));
  }
  // How far a stroke reaches past its line, miter joins included (twice
  // the width at most), around the area, in page units.
  auto reachOf = [&](const Prim& prim) {
    const double margin = prim.style.width.page(s) * 3 + 2 / s;
    return QRectF(QPointF((area.left() - t.x) / s - margin, (area.top() - t.y) / s - margin),
                  QPointF((area.right() - t.x) / s + margin, (area.bottom() - t.y) / s + margin));
  };
  for (auto it = scene.begin(); it != scene.end(); ++it) {
    const Prim& prim = *it;
    // Only what can reach the area is drawn: the rest costs stroking and
    // rasterizing for nothing.
    if (!viewBounds(prim, t).intersects(area)) continue;
    if (image != scene.end() && it < image) {
      if (aroundPage.isEmpty()) continue;
      p.resetTransform();
      p.setClipRegion(aroundPage);
    }
    p.setWorldTransform(world);
    switch (prim.kind) {
      case Prim::Kind::Image:
        p.setClipping(false);
        p.setOpacity(1);
        page.draw(p, pageW, pageH, s, view, cachePage);
        break;
      case Prim::Kind::Path:
        drawPathPrim(p, prim, s, reachOf(prim));
        break;
      case Prim::Kind::Circle: {
        applyStyle(p, prim.style, s);
        const double r = prim.r.page(s);
        p.drawEllipse(QPointF(prim.c.x + prim.dxPx / s, prim.c.y + prim.dyPx / s), r, r);
        break;
      }
      case Prim::Kind::Rect: {
        applyStyle(p, prim.style, s);
        const QRectF r(QPointF(prim.c.x, prim.c.y), QPointF(prim.c2.x, prim.c2.y));
        if (prim.cornerPx > 0) {
          p.drawRoundedRect(r, prim.cornerPx / s, prim.cornerPx / s);
        } else if (prim.style.stroke && !prim.style.dashPx.empty()) {
          // Dashed as a path is, clockwise from the top left corner.
          Prim box = prim;
          box.kind = Prim::Kind::Path;
          box.closed = true;
          box.paths = {{prim.c, {prim.c2.x, prim.c.y}, prim.c2, {prim.c.x, prim.c2.y}}};
          drawPathPrim(p, box, s, reachOf(prim));
        } else {
          p.drawRect(r);
        }
        break;
      }
      case Prim::Kind::Label: {
        const QPointF at = world.map(QPointF(prim.c.x, prim.c.y)) + QPointF(prim.dxPx, prim.dyPx);
        p.resetTransform();
        QFont f = ui::uiFont(static_cast<int>(std::lround(prim.sizePx)));
        f.setBold(prim.bold);
        p.setFont(f);
        p.setOpacity(prim.style.opacity);
        p.setPen(prim.style.fill ? qcolor(*prim.style.fill) : QColor(Qt::black));
        if (prim.centred) {
          p.drawText(QRectF(at.x() - 20, at.y() - 10, 40, 20), Qt::AlignCenter,
                     QString::fromStdString(prim.text));
        } else {
          p.drawText(at, QString::fromStdString(prim.text));
        }
        break;
      }
    }
  }
}

void paintScene(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                double pageW, double pageH, bool cachePage) {
  p.save();
  p.fillRect(QRect(QPoint(0, 0), view), ui::color(ui::Token::Table));
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF all(QPointF(0, 0), QSizeF(view));
  paintPrims(p, scene, t, page, pageW, pageH, cachePage, all, all);
  p.restore();
}

namespace {

class Job : public QRunnable {
 public:
  Job(std::function<void()> work, QSemaphore& done) : work_(std::move(work)), done_(done) {
    setAutoDelete(false);
  }
  void run() override {
    work_();
    done_.release();
  }

 private:
  std::function<void()> work_;
  QSemaphore& done_;
};

// Runs the work on the pool's threads and waits for all of it. Work the
// pool has not started after a short wait (its threads busy elsewhere) is
// taken back and done here.
void runOnPool(std::vector<std::function<void()>> work) {
  QThreadPool* pool = QThreadPool::globalInstance();
  QSemaphore done;
  std::vector<std::unique_ptr<Job>> jobs;
  for (auto& w : work) {
    jobs.push_back(std::make_unique<Job>(std::move(w), done));
    pool->start(jobs.back().get());
  }
  const int n = static_cast<int>(jobs.size());
  while (!done.tryAcquire(n, 10)) {
    for (auto& j : jobs) {
      if (pool->tryTake(j.get())) j->run();
    }
  }
}

// Paints the areas (device pixels of `target`) with the primitives. Each
// band of rows is painted on a pool thread, through an image over the
// target's own pixels. Besides using the cores, this spares the fills a
// cost: from the GUI thread, Qt hands every larger fill to the pool in
// pieces and waits for them, and on a scene of many translucent bands that
// waiting costs more than the filling; a pool thread fills by itself.
void paintAreas(QImage& target, const std::vector<QRect>& areas, std::span<const Prim> scene,
                const ViewTransform& t, QSize view, PageImage& page, double pageW, double pageH,
                bool opaque) {
  const double dpr = target.devicePixelRatio();
  page.prepare(pageW, pageH, t.scale, dpr);
  const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
  uchar* bits = target.bits();
  const qsizetype stride = target.bytesPerLine();
  const int depth = target.depth() / 8;
  const QImage::Format format = target.format();
  std::vector<std::function<void()>> work;
  for (const QRect& a : areas) {
    // A band per thread, none under some 64k pixels: a strip a pan
    // uncovers is one piece of work.
    const int bands = std::clamp(a.width() * a.height() / 65536, 1, threads);
    const int rows = std::max(48, (a.height() + bands - 1) / bands);
    for (int y = a.top(); y <= a.bottom(); y += rows) {
      const QRect band(a.left(), y, a.width(), std::min(rows, a.bottom() + 1 - y));
      work.push_back([=, &page] {
        QImage part(bits + band.y() * stride + band.x() * depth, band.width(), band.height(), stride, format);
        part.setDevicePixelRatio(dpr);
        // The band's own origin: the view moved up and left by its offset.
        const double ox = band.x() / dpr;
        const double oy = band.y() / dpr;
        const ViewTransform bt{t.scale, t.x - ox, t.y - oy};
        const QRectF area(QPointF(0, 0), QSizeF(band.size()) / dpr);
        QPainter bp(&part);
        if (opaque) {
          bp.fillRect(area, ui::color(ui::Token::Table));
        } else {
          bp.setCompositionMode(QPainter::CompositionMode_Source);
          bp.fillRect(area, Qt::transparent);
          bp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        bp.setRenderHint(QPainter::Antialiasing, true);
        bp.setRenderHint(QPainter::SmoothPixmapTransform, true);
        paintPrims(bp, scene, bt, page, pageW, pageH, true, area, QRectF(QPointF(-ox, -oy), QSizeF(view)));
      });
    }
  }
  runOnPool(std::move(work));
}

// Moves the picture by whole device pixels; returns the strips it uncovers.
std::vector<QRect> scrollImage(QImage& image, int dx, int dy) {
  const int w = image.width();
  const int h = image.height();
  const int depth = image.depth() / 8;
  const qsizetype stride = image.bytesPerLine();
  uchar* bits = image.bits();
  const int rowBytes = (w - std::abs(dx)) * depth;
  const int from = dx < 0 ? -dx * depth : 0;
  const int to = dx > 0 ? dx * depth : 0;
  auto moveRow = [&](int src, int dst) {
    std::memmove(bits + dst * stride + to, bits + src * stride + from, rowBytes);
  };
  if (dy > 0) {
    for (int y = h - 1; y >= dy; --y) moveRow(y - dy, y);
  } else {
    for (int y = 0; y < h + dy; ++y) moveRow(y - dy, y);
  }
  std::vector<QRect> exposed;
  if (dy > 0) exposed.emplace_back(0, 0, w, dy);
  if (dy < 0) exposed.emplace_back(0, h + dy, w, -dy);
  const int top = std::max(dy, 0);
  const int rest = h - std::abs(dy);
  if (dx > 0) exposed.emplace_back(0, top, dx, rest);
  if (dx < 0) exposed.emplace_back(w + dx, top, -dx, rest);
  return exposed;
}

// Where a path drawn as `was` and as `now` can differ, in view pixels, when
// its points moved but its polylines kept their sizes and its style: the
// sweep of each moved segment (a moved fill's edge sweeps all the area
// that changes sides), and on a dashed line every segment after a moved
// one, whose dashes may have slid.
bool addMovedSegments(const Prim& was, const Prim& now, const ViewTransform& t, std::vector<QRectF>& out) {
  if (was.kind != Prim::Kind::Path || now.kind != Prim::Kind::Path || !(was.style == now.style) ||
      was.closed != now.closed || was.paths.size() != now.paths.size())
    return false;
  for (std::size_t k = 0; k < was.paths.size(); ++k) {
    if (was.paths[k].size() != now.paths[k].size()) return false;
  }
  const double s = t.scale;
  // A mitred corner reaches twice the width past its line at most. A round
  // stroke reaches half its width; a whole width is taken, as half left a
  // few stale pixels on a translucent ring. A wide tool band so sweeps a
  // third of the area it did with the mitre's margin.
  const double widthPx = now.style.stroke ? now.style.width.page(s) * s : 0;
  const double margin = widthPx * (now.style.round ? 1 : 3) + 2;
  const bool dashed = now.style.stroke && !now.style.dashPx.empty();
  for (std::size_t k = 0; k < was.paths.size(); ++k) {
    const auto& a = was.paths[k];
    const auto& b = now.paths[k];
    const std::size_t n = a.size();
    if (n == 1 && !(a[0] == b[0])) {
      out.push_back(viewBounds(was, t));
      out.push_back(viewBounds(now, t));
      continue;
    }
    const std::size_t segments = n - 1 + (now.closed && n > 1 ? 1 : 0);
    bool slid = false;
    for (std::size_t i = 0; i < segments; ++i) {
      const std::size_t j = (i + 1) % n;
      const bool moved = !(a[i] == b[i]) || !(a[j] == b[j]);
      slid = slid || (dashed && moved);
      if (!moved && !slid) continue;
      const double x0 = std::min({a[i].x, a[j].x, b[i].x, b[j].x});
      const double y0 = std::min({a[i].y, a[j].y, b[i].y, b[j].y});
      const double x1 = std::max({a[i].x, a[j].x, b[i].x, b[j].x});
      const double y1 = std::max({a[i].y, a[j].y, b[i].y, b[j].y});
      out.emplace_back(QPointF(t.x + x0 * s - margin, t.y + y0 * s - margin),
                       QPointF(t.x + x1 * s + margin, t.y + y1 * s + margin));
    }
  }
  return true;
}

// Where the pictures of two scenes at one transform can differ, in view
// pixels; none when too scattered to be worth drawing apart.
std::optional<std::vector<QRectF>> changedAreas(std::span<const Prim> was, std::span<const Prim> now,
                                                const ViewTransform& t) {
  std::size_t head = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < was.size() - head && tail < now.size() - head &&
         was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  const std::size_t wasEnd = was.size() - tail;
  const std::size_t nowEnd = now.size() - tail;
  std::vector<QRectF> out;
  const bool paired = wasEnd - head == nowEnd - head;
  for (std::size_t i = head; i < std::max(wasEnd, nowEnd); ++i) {
    const bool inWas = i < wasEnd;
    const bool inNow = i < nowEnd;
    if (paired && was[i] == now[i]) continue;
    if (paired && addMovedSegments(was[i], now[i], t, out)) continue;
    if (inWas) out.push_back(viewBounds(was[i], t));
    if (inNow) out.push_back(viewBounds(now[i], t));
  }
  // The page itself (a new bitmap) or too many pieces: all of it.
  constexpr std::size_t kMostAreas = 64;
  for (const auto& r : out) {
    if (r.width() > 1e8 || r.height() > 1e8) return std::nullopt;
  }
  if (out.size() > kMostAreas) return std::nullopt;
  return out;
}

void paintLive(QPainter& p, std::span<const Prim> live, const ViewTransform& t, QSize view, PageImage& page,
               double pageW, double pageH) {
  if (live.empty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF all(QPointF(0, 0), QSizeF(view));
  paintPrims(p, live, t, page, pageW, pageH, true, all, all);
  p.restore();
}

// The scene in drawing order as bands of kept primitives and the runs of
// live ones between them: live[i] goes over bands[i]. Each is a stretch of
// the scene itself: nothing is copied for a frame that changes nothing.
struct Split {
  std::vector<std::span<const Prim>> bands;
  std::vector<std::span<const Prim>> live;
};

Split splitScene(const Scene& scene) {
  Split out;
  const Prim* at = scene.data();
  const Prim* end = at + scene.size();
  while (at != end || out.bands.empty()) {
    const Prim* base = at;
    while (at != end && !at->live) ++at;
    const Prim* live = at;
    while (at != end && at->live) ++at;
    out.bands.emplace_back(base, live);
    out.live.emplace_back(live, at);
  }
  return out;
}

// Device pixels the primitives can cover.
QRect usedArea(std::span<const Prim> scene, const ViewTransform& t, qreal dpr, const QRect& device) {
  QRectF all;
  for (const auto& prim : scene) all |= viewBounds(prim, t);
  const QRectF d(all.left() * dpr, all.top() * dpr, all.width() * dpr, all.height() * dpr);
  return d.toAlignedRect().intersected(device);
}

}  // namespace

void SceneCache::update(Band& band, std::span<const Prim> base, bool first, const ViewTransform& t,
                        QSize view, qreal dpr, PageImage& page, double pageW, double pageH) {
  const QSize device(static_cast<int>(std::ceil(view.width() * dpr)),
                     static_cast<int>(std::ceil(view.height() * dpr)));
  const bool kept =
      !band.image.isNull() && view == band.view && dpr == band.dpr && page.key() == band.pageKey;
  const bool same = kept && std::equal(base.begin(), base.end(), band.base.begin(), band.base.end());
  if (same && t == band.t) return;
  // A pan by whole pixels moves the picture and draws only the strips it
  // uncovers; an edit draws only where the primitives it changed were or
  // are now; anything else draws the whole view again.
  const double dx = (t.x - band.t.x) * dpr;
  const double dy = (t.y - band.t.y) * dpr;
  const bool scroll = same && t.scale == band.t.scale && dx == std::round(dx) && dy == std::round(dy) &&
                      std::abs(dx) < device.width() && std::abs(dy) < device.height();
  std::vector<QRect> exposed;
  std::optional<std::vector<QRectF>> changed;
  if (kept && !same && t == band.t) changed = changedAreas(band.base, base, t);
  if (scroll) {
    exposed = scrollImage(band.image, static_cast<int>(dx), static_cast<int>(dy));
  } else if (changed) {
    QRegion region;
    for (const QRectF& r : *changed) {
      const QRectF d(r.left() * dpr, r.top() * dpr, r.width() * dpr, r.height() * dpr);
      region += d.toAlignedRect().intersected(band.image.rect());
    }
    exposed.assign(region.begin(), region.end());
  } else {
    // The first band is opaque; a later one lies over it and the live
    // primitives before it.
    const auto format = first ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (band.image.size() != device || band.image.format() != format) band.image = QImage(device, format);
    band.image.setDevicePixelRatio(dpr);
    exposed = {band.image.rect()};
  }
  if (!same) band.base.assign(base.begin(), base.end());
  paintAreas(band.image, exposed, band.base, t, view, page, pageW, pageH, first);
  band.used = first ? band.image.rect() : usedArea(band.base, t, dpr, band.image.rect());
  band.t = t;
  band.view = view;
  band.dpr = dpr;
  band.pageKey = page.key();
}

void SceneCache::paint(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                       double pageW, double pageH) {
  const Split split = splitScene(scene);
  const qreal dpr = p.device()->devicePixelRatioF();
  bands_.resize(split.bands.size());
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    Band& band = bands_[i];
    update(band, split.bands[i], i == 0, t, view, dpr, page, pageW, pageH);
    if (i == 0) {
      p.drawImage(QPointF(0, 0), band.image);
    } else if (!band.used.isEmpty()) {
      const QRectF at(band.used.left() / dpr, band.used.top() / dpr, band.used.width() / dpr,
                      band.used.height() / dpr);
      p.drawImage(at, band.image, QRectF(band.used));
    }
    paintLive(p, split.live[i], t, view, page, pageW, pageH);
  }
}

bool SceneCache::paintStretched(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view,
                                PageImage& page, double pageW, double pageH) {
  if (bands_.empty() || bands_[0].image.isNull() || view != bands_[0].view || !(bands_[0].t.scale > 0))
    return false;
  const Split split = splitScene(scene);
  p.fillRect(QRect(QPoint(0, 0), view), ui::color(ui::Token::Table));
  for (std::size_t i = 0; i < split.live.size(); ++i) {
    // The kept pictures as they were; a band the scene has no longer shows nothing.
    if (i < bands_.size() && !bands_[i].image.isNull() && bands_[i].t.scale > 0) {
      const Band& band = bands_[i];
      const double k = t.scale / band.t.scale;
      p.save();
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.setTransform(QTransform(k, 0, 0, k, t.x - band.t.x * k, t.y - band.t.y * k));
      p.drawImage(QPointF(0, 0), band.image);
      p.restore();
    }
    paintLive(p, split.live[i], t, view, page, pageW, pageH);
  }
  return true;
}

}  // namespace quorrel::canvas
