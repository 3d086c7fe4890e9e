#pragma once
// Lathe layer times by cycle, and the lookups of a lathe setup: its stock
// layer, the profile and stock box a layer works from, the face extent, the
// spindle limit and the work holding.

#include <optional>
#include <string_view>
#include <vector>

#include "app/estimate/lathe_frame.h"
#include "app/estimate/timing_types.h"
#include "app/records/records.h"

namespace quorrel::estimate {

struct FaceExtent {
  double z = 0;      // face position, in from the face end
  double r = 0;      // outer radius cut there
  double inner = 0;  // radius of a bore left at the face, 0 when none
};

struct WorkHolding {
  double rpm = 0;
  std::string_view holding;
};

struct SpindleLimit {
  double rpm = 0;  // the typed G50 when above 0, else the automatic limit
  WorkHolding automatic;
  double stockDia = 0;  // in, 0 without stock
};

// The automatic spindle limit of the work holding a bar of this diameter needs.
WorkHolding workHolding(double stockDia);

// The first face or od-rough layer holding a stock box: its stock, outline,
// zero point and cored hole are the setup's. Null when there is none.
const records::Layer* stockLayerOf(const records::Setup& setup);
// Some layer could hold the stock (a face or od-rough cycle).
bool hasStockCycle(const records::Setup& setup);
// The profile the layer cuts: that of the layer it follows when that layer
// exists and has 2+ profile points, else its own (empty when none).
const std::vector<Point>& profileFor(const records::Setup& setup, const records::Layer& layer);
// For an id-rough layer: its own stock outline when it has its own stock,
// else the stock layer's cored hole. Null otherwise.
const std::vector<Point>* boreStockOutline(const records::Setup& setup, const records::Layer& layer);
std::optional<records::StockBox> boreStockBox(const records::Setup& setup, const records::Layer& layer);
// The bore the setup's largest drill leaves, as a stock box.
std::optional<records::StockBox> drillBoreBox(const records::Setup& setup, double ppi);
// The stock box the layer works from.
std::optional<records::StockBox> stockBoxFor(const records::Setup& setup, const records::Layer& layer,
                                             double ppi = 0);
FaceExtent faceExtent(const records::Setup& setup, const LatheFrame& frame,
                      const std::optional<Point>& faceAt);
SpindleLimit spindleLimit(const records::Setup& setup, double ppi);

LayerTiming latheLayerTime(const records::Layer& layer, const records::Setup& setup,
                           const records::Material& material, const records::CalibrationMap& calibrations,
                           const records::ViewList& views, bool toolChanged);

}  // namespace quorrel::estimate
