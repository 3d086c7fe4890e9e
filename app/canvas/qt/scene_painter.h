#pragma once
// Paints scene primitives with QPainter through the view transform, and
// keeps the page bitmap ready at the size it is shown so a repaint never
// rescales the whole page.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <memory>
#include <vector>

#include "app/canvas/core/scene.h"

class QPainter;

namespace quorrel::canvas {

// The page bitmap as a pixmap, with halved copies made on demand and one
// copy scaled to the size it was last shown at.
class PageImage {
 public:
  void setImage(const QImage& image);
  bool empty() const { return levels_.empty(); }
  // Draws the page (page-unit rectangle 0,0..w,h) through the painter's
  // current world transform at view scale `scale`. `cache` keeps the scaled
  // copy for the next frame; the capture passes false.
  void draw(QPainter& p, double pageW, double pageH, double scale, bool cache);

 private:
  const QPixmap& levelFor(int width);
  qint64 key_ = 0;
  std::vector<QPixmap> levels_;  // full size, then halves
  QPixmap scaled_;
};

// The view's picture without its live primitives, kept while they and the
// transform stay the same, so a pointer move repaints only guides and
// previews over one copy.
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
  QPixmap pixmap_;
};

// Paints the scene over the background of the view (the table colour) at
// the transform; labels are drawn at whole pixel sizes in view space.
void paintScene(QPainter& p, const Scene& scene, const ViewTransform& t, QSize view, PageImage& page,
                double pageW, double pageH, bool cachePage);

}  // namespace quorrel::canvas
