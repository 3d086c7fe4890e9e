/*
 * Decides when the bar size form may show and turns a typed diameter and length into a stock box.
 * barContext gathers the centerline, box, scale and lathe stock from the store's state, and both
 * the drawn size and the typed box are built from it, so the two are available under the same
 * conditions.
 */
#include "app/canvas/core/bar_form.h"

#include "app/canvas/core/canvas_tools.h"
#include "app/estimate/lathe_frame.h"
#include "app/model/units.h"
#include "app/store/store_selectors.h"

namespace quorrel::canvas {

namespace {

constexpr double kFormWidth = 330;

struct BarContext {
  records::Centerline centerline;
  records::StockBox box;
  double ppi = 0;
  estimate::LatheStock stock;
};

std::optional<BarContext> barContext(const store::State& s) {
  const auto setup = store::activeSetup(s);
  if (!setup || !setup->centerline) return std::nullopt;
  const auto layer = store::stockLayerIn(*setup);
  if (!layer || !layer->lathe || !layer->lathe->stock) return std::nullopt;
  const records::Centerline& cl = *setup->centerline;
  const double ppi = model::ppiAt(*s.calibrations, *s.views, cl.page, cl.a);
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (!(ppi > 0)) return std::nullopt;
  const auto frame = estimate::latheFrame(cl, ppi, layer->lathe->stock);
  if (!frame || !frame->stock) return std::nullopt;
  return BarContext{cl, *layer->lathe->stock, ppi, *frame->stock};
}

}  // namespace

std::optional<Point> barFormOpensAt(const store::State& s, Point clickView, ViewSize view) {
  const auto setup = store::activeSetup(s);
  const auto active = store::activeLayer(s);
  const auto stock = setup ? store::stockLayerIn(*setup) : nullptr;
  if (!stock || !active || stock->id != active->id || !stock->lathe->stock || stock->lathe->stockOutline)
    return std::nullopt;
  // In a view 800 px wide, a click at x 790 asks for 808 and is held at 800 - 330 = 470.
  return clampBox({clickView.x + 18, clickView.y + 18}, 8, view.w - kFormWidth, 48, view.h - 110);
}

std::optional<BarSize> barFormSize(const store::State& s) {
  const auto ctx = barContext(s);
  if (!ctx) return std::nullopt;
  return BarSize{2 * ctx->stock.r, ctx->stock.len};
}

std::optional<records::StockBox> barStockFromForm(const store::State& s, double diameter, double length) {
  const auto ctx = barContext(s);
  if (!ctx || !(diameter > 0) || !(length > 0)) return std::nullopt;
  // The form speaks in diameters and the lathe stock in radii: 2.5 typed goes on as 1.25.
  return estimate::stockBoxFromSize(ctx->centerline, ctx->ppi, ctx->box, diameter / 2, length);
}

}  // namespace quorrel::canvas
