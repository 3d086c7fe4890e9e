#pragma once
// The bar stock form of a lathe setup: after a bar box is drawn on the stock
// layer, the bar's diameter and length are typed instead of clicked. Plain
// rules over the store's state; the widget only shows them.

#include <optional>

#include "app/canvas/core/view_transform.h"
#include "app/records/records.h"
#include "app/store/store_state.h"

namespace quorrel::canvas {

using records::Point;

// Where the form opens after a `lathe-stock` box whose second corner was
// clicked at `clickView` (view pixels): 18 px right of and below it, kept
// inside the view. None unless the setup's stock layer is the active layer
// and has a stock box but no stock outline.
std::optional<Point> barFormOpensAt(const store::State& s, Point clickView, ViewSize view);

// The bar's drawn diameter and length in inches, as the form's fields
// start. None while the form may not show: no centerline, no stock box on
// the stock layer, no scale at the centerline, or no bar stock read from
// the box.
struct BarSize {
  double diameter = 0;
  double length = 0;
};
std::optional<BarSize> barFormSize(const store::State& s);

// The stock box of a diameter and length in inches, keeping the old box's
// face end and side; none unless both are above 0 and the form may show.
std::optional<records::StockBox> barStockFromForm(const store::State& s, double diameter, double length);

}  // namespace quorrel::canvas
