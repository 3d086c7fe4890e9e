#include "app/canvas/qt/scene_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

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

}  // namespace

void PageImage::setImage(const QImage& image) {
  if (!image.isNull() && image.cacheKey() == key_) return;
  key_ = image.isNull() ? 0 : image.cacheKey();
  levels_.clear();
  scaled_ = QPixmap();
  if (!image.isNull()) levels_.push_back(QPixmap::fromImage(image));
}

const QPixmap& PageImage::levelFor(int width) {
  // The smallest halved copy still at least as wide as wanted.
  while (levels_.back().width() / 2 >= width && levels_.back().width() > 1) {
    const QPixmap& last = levels_.back();
    levels_.push_back(last.scaled(last.width() / 2, std::max(1, last.height() / 2), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation));
  }
  for (const auto& l : levels_) {
    if (l.width() / 2 < width) return l;
  }
  return levels_.back();
}

void PageImage::draw(QPainter& p, double pageW, double pageH, double scale, bool cache) {
  if (levels_.empty()) return;
  const double dpr = p.device()->devicePixelRatioF();
  // Drawn in device space: a pixmap of the shown size is a plain copy, not
  // a scaled draw through the world transform.
  const QRectF shown = p.worldTransform().mapRect(QRectF(0, 0, pageW, pageH));
  const int wantW = std::max(1, static_cast<int>(std::lround(pageW * scale * dpr)));
  const int wantH = std::max(1, static_cast<int>(std::lround(pageH * scale * dpr)));
  const QPixmap& full = levels_.front();
  p.save();
  p.resetTransform();
  if (wantW > full.width()) {
    // Zoomed past the bitmap: only the part in view, pixels enlarged.
    const QRectF view = QRectF(QPointF(0, 0), QSizeF(p.device()->width(), p.device()->height()) / dpr);
    const QRectF part = shown.intersected(view);
    if (!part.isEmpty()) {
      const double k = full.width() / shown.width();
      const QRectF source((part.left() - shown.left()) * k, (part.top() - shown.top()) * k, part.width() * k,
                          part.height() * k);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawPixmap(part, full, source);
    }
    p.restore();
    return;
  }
  const QPointF at(std::round(shown.left() * dpr) / dpr, std::round(shown.top() * dpr) / dpr);
  QPixmap one;
  const QPixmap* pm = &full;
  if (wantW != full.width() || wantH != full.height()) {
    if (cache) {
      if (scaled_.width() != wantW || scaled_.height() != wantH) {
        scaled_ = levelFor(wantW).scaled(wantW, wantH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      pm = &scaled_;
    } else {
      one = levelFor(wantW).scaled(wantW, wantH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      pm = &one;
    }
  }
  p.drawPixmap(QRectF(at, QSizeF(pm->width(), pm->height()) / dpr), *pm, QRectF(pm->rect()));
  p.restore();
}

static void paintPrims(QPainter& p, const Scene& scene, const ViewTransform& t, PageImage& page, double pageW,
                       double pageH, bool cachePage, const QRectF& area) {
  const QTransform world(t.scale, 0, 0, t.scale, t.x, t.y);
  const double s = t.scale;
  for (const Prim& prim : scene) {
    // Only what can reach the area is drawn: the rest costs stroking and
    // rasterizing for nothing.
    if (!viewBounds(prim, t).intersects(area)) continue;
    p.setWorldTransform(world);
    switch (prim.kind) {
      case Prim::Kind::Image:
        p.setOpacity(1);
        page.draw(p, pageW, pageH, s, cachePage);
        break;
      case Prim::Kind::Path: {
        QPainterPath path;
        path.setFillRule(prim.style.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        for (const auto& pts : prim.paths) {
          if (pts.empty()) continue;
          path.moveTo(pts[0].x, pts[0].y);
          for (std::size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x, pts[i].y);
          if (prim.closed) path.closeSubpath();
        }
        applyStyle(p, prim.style, s);
        p.drawPath(path);
        break;
      }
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
  paintPrims(p, scene, t, page, pageW, pageH, cachePage, QRectF(QPointF(0, 0), QSizeF(view)));
  p.restore();
}

void SceneCache::paint(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                       double pageW, double pageH) {
  Scene base;
  Scene live;
  for (const auto& prim : scene) (prim.live ? live : base).push_back(prim);
  const qreal dpr = p.device()->devicePixelRatioF();
  const QSize device(static_cast<int>(std::ceil(view.width() * dpr)),
                     static_cast<int>(std::ceil(view.height() * dpr)));
  const bool same = !pixmap_.isNull() && base == base_ && view == view_ && dpr == dpr_;
  if (!same || !(t == t_)) {
    // A pan by whole pixels moves the picture and draws only the strips it
    // uncovers; anything else draws the whole view again.
    const double dx = (t.x - t_.x) * dpr;
    const double dy = (t.y - t_.y) * dpr;
    const bool scroll = same && t.scale == t_.scale && dx == std::round(dx) && dy == std::round(dy) &&
                        std::abs(dx) < device.width() && std::abs(dy) < device.height();
    QRegion exposed;
    if (scroll) {
      pixmap_.scroll(static_cast<int>(dx), static_cast<int>(dy), pixmap_.rect(), &exposed);
    } else {
      if (pixmap_.size() != device) pixmap_ = QPixmap(device);
      pixmap_.setDevicePixelRatio(dpr);
      exposed = QRegion(pixmap_.rect());
    }
    QPainter cp(&pixmap_);
    for (const QRect& r : exposed) {
      // The region is in device pixels; the painter works in view pixels.
      const QRectF area(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr);
      cp.save();
      cp.setClipRect(area);
      cp.fillRect(area, ui::color(ui::Token::Table));
      cp.setRenderHint(QPainter::Antialiasing, true);
      cp.setRenderHint(QPainter::SmoothPixmapTransform, true);
      paintPrims(cp, base, t, page, pageW, pageH, true, area);
      cp.restore();
    }
    base_ = std::move(base);
    t_ = t;
    view_ = view;
    dpr_ = dpr;
  }
  p.drawPixmap(QPointF(0, 0), pixmap_);
  if (live.empty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  paintPrims(p, live, t, page, pageW, pageH, true, QRectF(QPointF(0, 0), QSizeF(view)));
  p.restore();
}

bool SceneCache::paintStretched(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view,
                                PageImage& page, double pageW, double pageH) {
  if (pixmap_.isNull() || view != view_ || !(t_.scale > 0)) return false;
  const double k = t.scale / t_.scale;
  p.save();
  p.fillRect(QRect(QPoint(0, 0), view), ui::color(ui::Token::Table));
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.setTransform(QTransform(k, 0, 0, k, t.x - t_.x * k, t.y - t_.y * k));
  p.drawPixmap(QPointF(0, 0), pixmap_);
  p.restore();
  Scene live;
  for (const auto& prim : scene) {
    if (prim.live) live.push_back(prim);
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  paintPrims(p, live, t, page, pageW, pageH, true, QRectF(QPointF(0, 0), QSizeF(view)));
  p.restore();
  return true;
}

}  // namespace quorrel::canvas
