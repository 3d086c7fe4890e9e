#pragma once
// Paints scene primitives with QPainter through the view transform, and
// keeps the page bitmap ready at the size it is shown so a repaint never
// rescales the whole page.

#include <QImage>
#include <QSize>
#include <memory>
#include <span>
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

// The view's picture kept while its primitives and the transform stay the
// same, so a pointer move repaints only what follows the pointer (the live
// primitives: guides, previews). The picture is kept in bands, in the
// drawing order: the primitives up to the first live one over the page,
// then those after each run of live ones in a picture of their own over
// transparency, drawn over that run. So a preview lies under the layers
// drawn after it, as a later primitive always covers an earlier one. When a
// band must be drawn again, bands of rows are painted side by side on the
// pool's threads.
class SceneCache {
 public:
  void paint(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
             double pageW, double pageH);
  // While a zoom is under way: the last picture stretched to the new
  // transform with the live primitives among it. False when there is none.
  bool paintStretched(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                      double pageW, double pageH);

 private:
  struct Band {
    Scene base;
    ViewTransform t;
    QSize view;
    qreal dpr = 0;
    qint64 pageKey = 0;
    QImage image;
    QRect used;  // device pixels it may cover; all of the view for the first
  };
  // Brings a band's picture up to its primitives at the transform.
  void update(Band& band, std::span<const Prim> base, bool first, const ViewTransform& t, QSize view,
              qreal dpr, PageImage& page, double pageW, double pageH);
  std::vector<Band> bands_;
};

// Paints the scene over the background of the view (the table colour) at
// the transform; labels are drawn at whole pixel sizes in view space.
void paintScene(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                double pageW, double pageH, bool cachePage);

}  // namespace quorrel::canvas
