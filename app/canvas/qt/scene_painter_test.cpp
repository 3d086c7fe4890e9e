#include "app/canvas/qt/scene_painter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/canvas/qt/print_canvas.h"
#include "app/estimate/mill_path.h"
#include "app/geometry/sketch_geometry.h"
#include "app/print/pdf/pdf_reader.h"
#include "app/print/test_fixtures.h"
#include "app/store/store_test_fixture.h"
#include "app/ui/testing/widget_testing.h"

namespace quorrel::canvas {
namespace {

Prim pathPrim(std::vector<std::vector<Point>> paths, Style style, bool closed = false, bool live = false) {
  Prim p;
  p.kind = Prim::Kind::Path;
  p.paths = std::move(paths);
  p.closed = closed;
  p.style = std::move(style);
  p.live = live;
  return p;
}

Style band(Rgba color, double widthPage) {
  Style s;
  s.stroke = color;
  s.width = pageLen(widthPage);
  s.opacity = 0.3;
  s.round = true;
  return s;
}

// A page with shadow and bitmap, translucent tool bands crossing each
// other, an even-odd fill with an island, dashed and px-wide lines, discs
// and a label: everything the layers draw, over a bitmap whose pixels all
// differ, so a shifted or resampled page shows.
Scene sampleScene(Rgba bandColor, double shift = 0) {
  Scene sc;
  Prim shadow;
  shadow.kind = Prim::Kind::Rect;
  shadow.c = {2, 2};
  shadow.c2 = {202, 152};
  shadow.style.fill = Rgba{0, 0, 0, 0x40};
  sc.push_back(shadow);
  Prim page;
  page.kind = Prim::Kind::Image;
  page.c2 = {200, 150};
  sc.push_back(page);
  sc.push_back(pathPrim(
      {{{20 + shift, 20}, {180 + shift, 30}, {170 + shift, 130}, {30 + shift, 120}, {20 + shift, 20}}},
      band(bandColor, 14)));
  sc.push_back(pathPrim({{{10, 140}, {190, 10}}}, band(bandColor, 22)));
  // A preview that follows the pointer, early in the order: what comes
  // after it covers it.
  Style preview;
  preview.stroke = Rgba{0xe8, 0x72, 0x0c, 255};
  preview.width = px(7);
  sc.push_back(pathPrim({{{15, 100}, {185, 50}}}, preview, false, true));
  Style fill;
  fill.fill = Rgba{200, 40, 40, 71};
  fill.evenOdd = true;
  sc.push_back(
      pathPrim({{{60, 40}, {140, 40}, {140, 110}, {60, 110}}, {{80, 60}, {120, 60}, {120, 90}, {80, 90}}},
               fill, true));
  Style dashed;
  dashed.stroke = Rgba{0x1f, 0x4e, 0x8c, 255};
  dashed.width = px(1.5);
  dashed.dashPx = {9, 5};
  sc.push_back(pathPrim({{{5 + shift, 75}, {100, 70}, {195, 80}}}, dashed));
  // Lines of many segments, which a band of rows sees only part of: an
  // open dashed zigzag, a closed translucent ring, a closed dashed ring.
  std::vector<Point> zigzag;
  std::vector<Point> ring;
  std::vector<Point> inner;
  for (int i = 0; i < 24; ++i) {
    zigzag.push_back({(i % 2 == 0 ? 150.0 : 170.0) + shift, 3.0 + 6 * i});
    const double a = i * 3.14159265358979 / 12;
    ring.push_back({100 + 60 * std::cos(a) + shift, 75 + 60 * std::sin(a)});
    inner.push_back({100 + 40 * std::cos(a), 75 + 40 * std::sin(a)});
  }
  sc.push_back(pathPrim({zigzag}, dashed));
  sc.push_back(pathPrim({ring}, band(bandColor, 10), true));
  Style stock = dashed;
  stock.fill = Rgba{0x1d, 0x7a, 0x5a, 0x14};
  sc.push_back(pathPrim({inner}, stock, true));
  Prim disc;
  disc.kind = Prim::Kind::Circle;
  disc.c = {100, 75};
  disc.r = pageLen(9);
  disc.style.fill = bandColor;
  disc.style.opacity = 0.3;
  sc.push_back(disc);
  Prim label;
  label.kind = Prim::Kind::Label;
  label.c = {40, 60};
  label.text = "12";
  label.sizePx = 11;
  label.bold = true;
  label.style.fill = Rgba{255, 255, 255, 255};
  sc.push_back(label);
  Style guide = dashed;
  guide.dashPx = {};
  sc.push_back(pathPrim({{{0, 0}, {200, 150}}}, guide, false, true));
  return sc;
}

QImage pageBitmap(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
  }
  return img;
}

QImage canvasImage(QSize view, double dpr) {
  QImage img(QSize(static_cast<int>(view.width() * dpr), static_cast<int>(view.height() * dpr)),
             QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::black);
  return img;
}

// Qt rounds the coverage of an edge pixel a little differently when it
// rasterizes at another origin (a band, a strip): a few levels on a few
// pixels of thin dashes. A part drawn wrong or left stale differs by far more.
constexpr int kEdgeRounding = 6;

// The largest difference of one colour channel between two pictures.
int maxDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  int most = 0;
  for (int r = 0; r < x.height(); ++r) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    for (int c = 0; c < x.width(); ++c) {
      most = std::max({most, std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                       std::abs(qBlue(p[c]) - qBlue(q[c]))});
    }
  }
  return most;
}

// The cached view is painted in bands of rows on the pool's threads, a pan
// only paints the strips it uncovers and an edit only where it changed the
// picture, and what follows the pointer is painted over the picture kept
// of what lies under it: the picture must be the one the whole scene
// painted at once in its order gives (what the capture draws), at every
// zoom, on screens with a pixel ratio, after a pan, a change of colour and
// a move (a dashed line's dashes slide along all of it).
TEST(SceneCacheTest, BandsAndPansPaintWhatTheWholeSceneGives) {
  struct Case {
    const char* what;
    ViewTransform t;
    double dpr;
    ViewTransform panned;  // a second frame after the first
  };
  const Case cases[] = {
      {"page at its own size, pan by whole pixels", {1, 10, 12}, 1, {1, 17, 7}},
      {"scaled down, fractional origin, pan both ways", {0.8, 13.25, 30.5}, 1, {0.8, 2.25, 41.5}},
      {"zoomed past the bitmap, pan", {3.3, -90.4, -60.7}, 1, {3.3, -85.4, -71.7}},
      {"pixel ratio 1.5, zoom", {1.7, 5.5, 9.25}, 1.5, {2.2, -20, -10}},
  };
  const QSize view(260, 330);  // tall enough for several bands
  const QImage bitmap = pageBitmap(200, 150);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PageImage cachedPage;
    cachedPage.setImage(bitmap);
    SceneCache cache;
    for (const auto& [t, scene] : {std::pair{c.t, sampleScene({30, 120, 200, 255})},
                                   std::pair{c.panned, sampleScene({30, 120, 200, 255})},
                                   std::pair{c.panned, sampleScene({200, 120, 30, 255})},
                                   std::pair{c.panned, sampleScene({200, 120, 30, 255}, 6)}}) {
      QImage cached = canvasImage(view, c.dpr);
      {
        QPainter p(&cached);
        cache.paint(p, scene, t, view, cachedPage, 200, 150);
      }
      PageImage wholePage;
      wholePage.setImage(bitmap);
      QImage whole = canvasImage(view, c.dpr);
      {
        QPainter p(&whole);
        paintScene(p, scene, t, view, wholePage, 200, 150, true);
      }
      EXPECT_LE(maxDifference(cached, whole), kEdgeRounding);
    }
  }
}

// Another page of the same size, over the same layers, is another picture:
// the cached one of the page before must not stay.
TEST(SceneCacheTest, ANewPageBitmapOfTheSameSizeIsDrawnAgain) {
  const QSize view(260, 200);
  const ViewTransform t{1, 10, 12};
  const Scene scene = sampleScene({30, 120, 200, 255});
  PageImage page;
  page.setImage(pageBitmap(200, 150));
  SceneCache cache;
  QImage first = canvasImage(view, 1);
  {
    QPainter p(&first);
    cache.paint(p, scene, t, view, page, 200, 150);
  }
  QImage plain(200, 150, QImage::Format_RGB888);
  plain.fill(Qt::white);
  page.setImage(plain);
  QImage cached = canvasImage(view, 1);
  {
    QPainter p(&cached);
    cache.paint(p, scene, t, view, page, 200, 150);
  }
  QImage whole = canvasImage(view, 1);
  {
    QPainter p(&whole);
    paintScene(p, scene, t, view, page, 200, 150, true);
  }
  EXPECT_GT(maxDifference(first, whole), 100);
  EXPECT_LE(maxDifference(cached, whole), kEdgeRounding);
}

// The first page of a print of the repository, as the reader gives it.
std::shared_ptr<print::PageRender> printPage(const std::string& name) {
  const std::string bytes = print::testing::fixtureBytes("prints/" + name);
  print::PdfEngine engine;
  auto opened = engine.open(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
  if (!opened.document) return nullptr;
  auto r = engine.render(*opened.document, 1);
  if (!r.ok) return nullptr;
  auto page = std::make_shared<print::PageRender>();
  page->page = 1;
  page->width = r.page.width;
  page->height = r.page.height;
  page->canvas = print::toImage(std::move(r.page.canvas));
  page->text = std::move(r.page.text);
  page->lines = std::move(r.page.lines);
  return page;
}

// A stock box and layers of each kind over the page: contours with side
// passes, pockets, drilled holes.
void traceLayers(ProjectStore& s, double w, double h) {
  s.setPdf("print.pdf", 1, false);
  s.setCalibration(1, {w * 0.1, h * 0.1}, {w * 0.1 + 72, h * 0.1}, 1);
  s.addSketch(1, store::testing::boxShape({w * 0.06, h * 0.08}, {w * 0.94, h * 0.9}));
  for (int i = 0; i < 6; ++i) {
    const int kind = i % 3;
    if (i > 0) s.addLayer(s.state().setups->front()->id);
    s.updateLayer([&](records::Layer& l) {
      l.tool.type = kind == 2 ? records::ToolType::Drill : records::ToolType::EndMill;
      l.tool.diameter = kind == 2 ? 0.3 : 0.25;
      if (kind != 2) {
        auto op = estimate::defaultMillOp();
        op.cut = kind == 0 ? records::MillCut::Contour : records::MillCut::Pocket;
        op.sidePasses = 2;
        l.millOp = op;
      }
    });
    const double x = w * (0.12 + 0.27 * (i % 3));
    const double y = h * (0.15 + 0.4 * (i / 3));
    if (kind == 2) {
      std::vector<Point> holes;
      for (int k = 0; k < 6; ++k) holes.push_back({x + (k % 3) * w * 0.07, y + (k / 3) * h * 0.12});
      s.addHolePoints(1, holes);
    } else {
      for (int k = 0; k < 2; ++k) {
        records::Feature f;
        const double o = k * w * 0.03;
        f.points = {{x + o, y + o},
                    {x + w * 0.2 - o, y + o},
                    {x + w * 0.2 - o, y + h * 0.25 - o},
                    {x + o, y + h * 0.25 - o},
                    {x + o, y + o}};
        s.addFeature(f);
      }
    }
  }
}

// A stock box being drawn over the traced layers lies under them, on the
// screen as in the picture of the print: the number badge of a layer
// stays whole over the box's dashed edge.
TEST(PrintCanvasPictureTest, AStockBoxPreviewLiesUnderALayersBadge) {
  store::testing::StoreFixture f;
  f.openCalibratedPrint();
  records::Feature path;
  path.page = 1;
  path.points = {{200, 200}, {320, 200}, {320, 260}};
  f.s().addFeature(path);
  QWidget window;
  auto* canvas = new PrintCanvas(f.s(), &window);
  window.resize(640, 520);
  canvas->resize(640, 520);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto page = std::make_shared<print::PageRender>();
  page->page = 1;
  page->width = 612;
  page->height = 792;
  page->canvas = QImage(612, 792, QImage::Format_RGB32);
  page->canvas.fill(Qt::white);
  canvas->setPage(page);
  canvas->controller().setTransform({1, 0, 0});
  f.s().setMode(store::Mode::SkBox);
  // The box's first corner 6 px left of and below the badge's centre: the
  // first dash of its top edge runs through the badge, under its number.
  const auto at = [&](Point p) { return QPoint(static_cast<int>(p.x), static_cast<int>(p.y)); };
  ui::testing::moveThrough(canvas, at({194, 206}));
  ui::testing::clickThrough(canvas, at({194, 206}));
  ui::testing::moveThrough(canvas, at({420, 400}));
  QApplication::processEvents();
  ASSERT_EQ(canvas->controller().local().clicks.size(), 1u);
  SceneBuilder builder;
  const Scene scene = builder.build(canvas->controller());
  const auto badge =
      std::find_if(scene.begin(), scene.end(), [](const Prim& p) { return p.item == "badge"; });
  ASSERT_NE(badge, scene.end());
  const QColor badgeColour(badge->style.fill->r, badge->style.fill->g, badge->style.fill->b);
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
  };
  const QImage shown = canvas->grab().toImage();
  // On the dash inside the badge; and on the dash further on, clear of it.
  EXPECT_TRUE(near(shown.pixelColor(200, 206), badgeColour))
      << shown.pixelColor(200, 206).name().toStdString();
  EXPECT_LT(shown.pixelColor(225, 206).red(), 150) << shown.pixelColor(225, 206).name().toStdString();
}

QImage picture(QWidget& w) {
  QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
  w.render(&img);
  return img;
}

// On real prints with every kind of layer: a view that got where it is by
// a zoom, a pan and a stock drag (each drawing only part of its picture
// again) shows what a canvas drawing it afresh shows.
TEST(PrintCanvasPictureTest, AViewAfterZoomPanAndEditShowsWhatAFreshViewShows) {
  for (const std::string name : {"Halter.PDF", "Aufspannung.PDF"}) {
    SCOPED_TRACE(name);
    const auto page = printPage(name);
    ASSERT_TRUE(page);
    store::testing::StoreFixture f;
    traceLayers(f.s(), page->width, page->height);
    PrintCanvas canvas(f.s());
    canvas.resize(900, 640);
    canvas.show();
    canvas.setPage(page);
    canvas.controller().fitPage();
    picture(canvas);
    const QByteArray dir = qgetenv("QUORREL_SHOTS");
    const QString base = QString::fromUtf8(dir) + "/" + QString::fromStdString(name).section('.', 0, 0);
    if (!dir.isEmpty()) canvas.grab().save(base + "-fit.png");
    canvas.controller().wheel({450, 300}, 14);
    picture(canvas);
    ViewTransform t = canvas.controller().transform();
    t.x -= 37;
    t.y += 21;
    canvas.controller().setTransform(t);
    picture(canvas);
    const auto& box = *f.st().sketch->front();
    f.s().replaceSketch(box.id, geometry::moveShape(box, 9, -4));
    const QImage shown = picture(canvas);
    if (!dir.isEmpty()) canvas.grab().save(base + "-zoom.png");

    PrintCanvas fresh(f.s());
    fresh.resize(900, 640);
    fresh.show();
    fresh.setPage(page);
    fresh.controller().setTransform(canvas.controller().transform());
    EXPECT_LE(maxDifference(shown, picture(fresh)), kEdgeRounding);
  }
}

}  // namespace
}  // namespace quorrel::canvas
