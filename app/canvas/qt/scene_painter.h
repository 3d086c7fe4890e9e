#pragma once
// Paints scene primitives with QPainter through the view transform, and
// keeps the page bitmap ready at the size it is shown so a repaint never
// rescales the whole page.

#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

#include "app/canvas/core/scene.h"

class QPainter;

namespace quorrel::canvas {

// The page bitmap, with halved copies made on demand and one copy scaled to
// the size it was last shown at. Kept as images: the cached view is drawn
// on pool threads, where pixmaps may not be used.
class PageImage {
 public:
  void setImage(const QImage& image);
  bool empty() const { return levels_.empty(); }
  // Tells one bitmap from another.
  qint64 key() const { return key_; }
  // Makes the copy for view scale `scale` ready, so that draw() with
  // `cache` then only reads and may run on several threads at once.
  void prepare(double pageW, double pageH, double scale, double dpr);
  // Draws the page (page-unit rectangle 0,0..w,h) through the painter's
  // current world transform at view scale `scale`; `view` is the whole
  // view in the painter's coordinates. `cache` keeps the scaled copy for
  // the next frame; the capture passes false.
  void draw(QPainter& p, double pageW, double pageH, double scale, const QRectF& view, bool cache);

 private:
  const QImage& levelFor(int width);
  qint64 key_ = 0;
  std::vector<QImage> levels_;  // full size, then halves
  QImage scaled_;
};

// The view's picture without its live primitives, kept while they and the
// transform stay the same, so a pointer move repaints only guides and
// previews over one copy. When it must be drawn again, bands of rows are
// painted side by side on the pool's threads.
class SceneCache {
 public:
  void paint(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
             double pageW, double pageH);
  // While a zoom is under way: the last picture stretched to the new
  // transform with the live primitives over it. False when there is none.
  bool paintStretched(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                      double pageW, double pageH);

 private:
  Scene base_;
  ViewTransform t_;
  QSize view_;
  qreal dpr_ = 0;
  qint64 pageKey_ = 0;
  QImage image_;
};

// Paints the scene over the background of the view (the table colour) at
// the transform; labels are drawn at whole pixel sizes in view space.
void paintScene(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                double pageW, double pageH, bool cachePage);

}  // namespace quorrel::canvas
