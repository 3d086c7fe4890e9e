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
  const QRectF target(0, 0, pageW, pageH);
  const double dpr = p.device()->devicePixelRatioF();
  const int wantW = static_cast<int>(std::ceil(pageW * scale * dpr));
  const int wantH = static_cast<int>(std::ceil(pageH * scale * dpr));
  const QPixmap& full = levels_.front();
  if (wantW >= full.width()) {
    // Zoomed past the bitmap: Qt scales only the part in view.
    p.drawPixmap(target, full, QRectF(full.rect()));
    return;
  }
  if (cache) {
    if (scaled_.width() != wantW || scaled_.height() != wantH) {
      scaled_ = levelFor(wantW).scaled(wantW, wantH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    p.drawPixmap(target, scaled_, QRectF(scaled_.rect()));
    return;
  }
  const QPixmap one = levelFor(wantW).scaled(wantW, wantH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawPixmap(target, one, QRectF(one.rect()));
}

void paintScene(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                double pageW, double pageH, bool cachePage) {
  p.save();
  p.fillRect(QRect(QPoint(0, 0), view), ui::color(ui::Token::Table));
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QTransform world(t.scale, 0, 0, t.scale, t.x, t.y);
  const double s = t.scale;
  for (const Prim& prim : scene) {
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
  p.restore();
}

}  // namespace quorrel::canvas
