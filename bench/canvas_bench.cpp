// The print canvas on a large print: an A3 page rendered at 216 dpi with
// 250,000 print line pieces and 30 traced layers. A repaint of the view, and
// one pointer move in each mode.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "app/canvas/qt/print_canvas.h"
#include "app/estimate/mill_path.h"
#include "app/geometry/sketch_geometry.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas {
namespace {

QApplication& app() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorrel_canvas_bench";
  static char* argv[] = {name, nullptr};
  // Left alive to the end: the fixture's widgets outlive every benchmark.
  static auto* a = new QApplication(argc, argv);
  return *a;
}

constexpr double kW = 842;  // A3 in points
constexpr double kH = 1191;

// 250,000 pieces: short strokes in a grid, every hundredth polyline a circle.
std::shared_ptr<print::PageRender> bigPrint() {
  auto r = std::make_shared<print::PageRender>();
  r->page = 1;
  r->width = kW;
  r->height = kH;
  r->canvas = QImage(static_cast<int>(kW * 3), static_cast<int>(kH * 3), QImage::Format_RGB32);
  r->canvas.fill(Qt::white);
  int pieces = 0;
  for (int i = 0; pieces < 250000; ++i) {
    geometry::PrintLine l;
    const double x = 20 + (i % 200) * 4;
    const double y = 20 + (i / 200) * 4.5;
    if (i % 100 == 0) {
      for (int k = 0; k <= 24; ++k) {
        const double a = k * 2 * 3.141592653589793 / 24;
        l.pts.push_back({x + 1.5 * std::cos(a), y + 1.5 * std::sin(a)});
      }
      l.circle = geometry::PrintCircle{{x, y}, 1.5};
    } else {
      l.pts = {{x, y}, {x + 3, y + 1}, {x + 3.5, y + 3}};
    }
    l.w = 0.5;
    pieces += static_cast<int>(l.pts.size()) - 1;
    r->lines.push_back(std::move(l));
  }
  for (int i = 0; i < 2000; ++i) {
    const double x = 30 + (i % 40) * 20;
    const double y = 40 + (i / 40) * 22;
    r->text.push_back({"R" + std::to_string(i), x, y, x + 12, y + 6});
  }
  return r;
}

struct Fixture {
  Fixture() {
    app();
    auto& s = f.s();
    s.setPdf("big.pdf", 1, false);
    s.setCalibration(1, {100, 100}, {172, 100}, 1);
    s.addSketch(1, store::testing::boxShape({60, 60}, {780, 1100}));
    const auto setupId = (*f.st().setups)[0]->id;
    // 30 layers: contours with passes, pockets and drilled holes.
    for (int i = 0; i < 30; ++i) {
      if (i > 0) s.addLayer(setupId);
      const int kind = i % 3;
      s.updateLayer([&](records::Layer& l) {
        l.tool.type = kind == 2 ? records::ToolType::Drill : records::ToolType::EndMill;
        l.tool.diameter = 0.25;
        if (kind != 2) {
          auto op = estimate::defaultMillOp();
          op.cut = kind == 0 ? records::MillCut::Contour : records::MillCut::Pocket;
          op.sidePasses = 2;
          l.millOp = op;
        }
      });
      const double x = 80 + (i % 5) * 140;
      const double y = 80 + (i / 5) * 170;
      if (kind == 2) {
        std::vector<records::Point> holes;
        for (int k = 0; k < 12; ++k) holes.push_back({x + (k % 4) * 25, y + (k / 4) * 25});
        s.addHolePoints(1, holes);
      } else {
        for (int k = 0; k < 3; ++k) {
          records::Feature ft;
          const double o = k * 12;
          ft.points = {{x + o, y + o},
                       {x + 110 - o, y + o},
                       {x + 110 - o, y + 140 - o},
                       {x + o, y + 140 - o},
                       {x + o, y + o}};
          s.addFeature(ft);
        }
      }
    }
    canvas = std::make_unique<PrintCanvas>(s);
    canvas->resize(1280, 800);
    canvas->show();
    QApplication::processEvents();
    canvas->setPage(bigPrint());
    // A3 at 216 dpi, seen at the bitmap's own resolution.
    canvas->controller().setTransform({3, -200, -300});
    QApplication::processEvents();
  }
  store::testing::StoreFixture f;
  std::unique_ptr<PrintCanvas> canvas;
};

Fixture& fixture() {
  static Fixture* fx = new Fixture();  // lives to the end of the program
  return *fx;
}

void BM_Repaint(benchmark::State& state) {
  auto& fx = fixture();
  fx.f.s().setMode(store::Mode::Pan);
  QImage target(fx.canvas->size(), QImage::Format_ARGB32_Premultiplied);
  fx.canvas->render(&target);  // the page pixmap is scaled once, then kept
  for (auto _ : state) {
    fx.canvas->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_Repaint)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A repaint after the view moved: a pan by a pixel (arg 0); a wheel step in
// and out (arg 1), shown stretched while the wheel turns; and the view drawn
// afresh at a new scale (arg 2), as once the wheel rests; and after a
// project edit: one step of a stock drag (arg 3; the box's edges are out of
// view) and a traced contour moved by a step (arg 4). These run before the
// wheel steps, whose settling timer never fires here. The layers are drawn
// on the pool's threads: the time is the wall clock, the CPU that of all
// threads.
void BM_RepaintAfterViewChange(benchmark::State& state) {
  auto& fx = fixture();
  fx.f.s().setMode(store::Mode::Pan);
  auto& c = fx.canvas->controller();
  // The contour layer in the middle of the view.
  const auto& layers = *(*fx.f.st().setups)[0]->layers;
  const std::string wasActive = fx.f.st().activeLayerId;
  if (state.range(0) == 4) fx.f.s().selectLayer(layers[6]->id);
  const std::string feature = (*layers[6]->features)[0]->id;
  QImage target(fx.canvas->size(), QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      ViewTransform t = c.transform();
      t.x += (i++ % 2 == 0) ? 1 : -1;
      c.setTransform(t);
    } else if (state.range(0) == 1) {
      QWheelEvent wheel({640, 400}, fx.canvas->mapToGlobal(QPointF(640, 400)), {},
                        {0, (i++ % 2 == 0) ? 120 : -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                        false);
      QApplication::sendEvent(fx.canvas.get(), &wheel);
    } else if (state.range(0) == 2) {
      c.wheel({640, 400}, (i++ % 2 == 0) ? 1 : -1);
    } else if (state.range(0) == 3) {
      const auto& box = *(*fx.f.st().sketch)[0];
      fx.f.s().replaceSketch(box.id, geometry::moveShape(box, (i++ % 2 == 0) ? 2 : -2, 0));
    } else {
      const double d = (i++ % 2 == 0) ? 2 : -2;
      fx.f.s().patchFeature(feature, [&](records::Feature& f) {
        for (auto& q : f.points) q.x += d;
      });
    }
    fx.canvas->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  fx.f.s().selectLayer(wasActive);
}
BENCHMARK(BM_RepaintAfterViewChange)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// A repaint after a pointer move while a stock box is drawn: its preview
// lies under the traced layers, whose kept picture goes over it.
void BM_RepaintWithAPreviewUnderTheLayers(benchmark::State& state) {
  auto& fx = fixture();
  auto& c = fx.canvas->controller();
  fx.f.s().setMode(store::Mode::Pan);
  fx.f.s().setMode(store::Mode::SkBox);
  c.press({300, 200}, Button::Left, {});
  c.release({300, 200}, Button::Left, {});
  QImage target(fx.canvas->size(), QImage::Format_ARGB32_Premultiplied);
  fx.canvas->render(&target);
  int i = 0;
  for (auto _ : state) {
    c.move({700.0 + (i % 50), 500.0 + (i % 37)}, {});
    ++i;
    fx.canvas->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  fx.f.s().setMode(store::Mode::Pan);
}
BENCHMARK(BM_RepaintWithAPreviewUnderTheLayers)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void sendMove(PrintCanvas& c, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent e(QEvent::MouseMove, at, c.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&c, &e);
}

void sendPress(PrintCanvas& c, QPointF at) {
  QMouseEvent e(QEvent::MouseButtonPress, at, c.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(&c, &e);
}

// One pointer move in a mode, after the clicks that set up its gesture.
void BM_PointerMove(benchmark::State& state) {
  auto& fx = fixture();
  auto& c = fx.canvas->controller();
  const auto mode = static_cast<store::Mode>(state.range(0));
  fx.f.s().setMode(store::Mode::Pan);
  fx.f.s().setMode(mode);
  c.setCircleScaleMode(mode == store::Mode::Calibrate);
  Qt::MouseButtons held = Qt::NoButton;
  if (mode == store::Mode::Measure || mode == store::Mode::SkBox || mode == store::Mode::SkDim ||
      mode == store::Mode::CalView) {
    sendPress(*fx.canvas, {400, 300});
  } else if (mode == store::Mode::SkMove || mode == store::Mode::Pan) {
    // A drag: the stock box, or the text band.
    const QPointF at = mode == store::Mode::SkMove
                           ? QPointF(c.transform().toView({60, 300}).x, c.transform().toView({60, 300}).y)
                           : QPointF(400, 300);
    sendPress(*fx.canvas, at);
    held = Qt::LeftButton;
  }
  state.SetLabel(std::string(store::modeName(mode)));
  int i = 0;
  for (auto _ : state) {
    sendMove(*fx.canvas, {420.0 + (i % 50), 330.0 + (i % 37)}, held);
    ++i;
  }
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(420, 330), QPointF(420, 330), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(fx.canvas.get(), &up);
  fx.f.s().undo();  // a stock drag moved the box
}
BENCHMARK(BM_PointerMove)
    ->Arg(static_cast<int>(store::Mode::Pan))
    ->Arg(static_cast<int>(store::Mode::PickText))
    ->Arg(static_cast<int>(store::Mode::Calibrate))
    ->Arg(static_cast<int>(store::Mode::CalView))
    ->Arg(static_cast<int>(store::Mode::Measure))
    ->Arg(static_cast<int>(store::Mode::SkBox))
    ->Arg(static_cast<int>(store::Mode::SkDim))
    ->Arg(static_cast<int>(store::Mode::SkMove))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorrel::canvas
