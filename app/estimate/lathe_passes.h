#pragma once
// Turning at constant surface speed: spindle speed and feed at a radius,
// minutes along passes and profiles, roughing passes between the stock and
// the finished profile, groove plunges and thread passes. Inches in (z, r).

#include <vector>

#include "app/estimate/lathe_geometry.h"

namespace quorrel::estimate {

// Surface speed, feed per revolution and the machine limits of one cut.
// A limit of 0 is no limit.
struct TurnParams {
  double sfm = 0;
  double ipr = 0;
  double maxRpm = 0;
  double maxFeed = 0;
};

struct RoughingPass {
  double r = 0;    // pass radius
  double z0 = 0;   // start z
  double len = 0;  // cut length along z
  double top = 0;  // radius before this pass
  friend bool operator==(const RoughingPass&, const RoughingPass&) = default;
};

struct BoxGroove {
  int plunges = 0;
  bool finish = false;  // a finishing pass across the bottom
  double depth = 0;
  double cutMin = 0;
  double pathLen = 0;
};

struct GroovePlunge {
  double z = 0;        // left edge of the tool
  double w = 0;        // tool width used
  double rStart = 0;   // surface radius
  double rBottom = 0;  // where the plunge stops
};

struct GrooveCut {
  std::vector<GroovePlunge> plunges;
  double cutMin = 0;
  double pathLen = 0;
  double retract = 0;  // total radial retract length
};

// Spindle speed at radius r: infinite on the axis, held to maxRpm.
double turnRpm(double r, const TurnParams& params);
// Feed in in/min at radius r, held to maxFeed.
double feedAtRadius(double r, const TurnParams& params);
double passMinutes(const RoughingPass& pass, const TurnParams& params);
// Minutes along a (z, r) path, each segment in steps of at most 0.05 in fed
// at the radius of the step's middle.
double pathMinutes(const std::vector<ZrPoint>& points, const TurnParams& params);
double zrLength(const std::vector<ZrPoint>& points);

// Roughing passes from the stock (a bar for od, the start bore for id) to the
// profile plus allowance. With a boundary of 2+ points (a shaped stock or a
// cored hole) a pass cuts only where the boundary shows material.
std::vector<RoughingPass> roughingPasses(TurnSide kind, const LatheStock& stock,
                                         const std::vector<ZrPoint>& profile, double doc, double allowance,
                                         bool undercuts = false, const std::vector<ZrPoint>& boundary = {});

// A groove drawn as a box: plunges side by side from rStart to rEnd and, when
// more than one, a finish pass along the bottom.
BoxGroove grooveBoxPlunges(double rStart, double rEnd, double width, double toolWidth,
                           const TurnParams& params);

// A groove traced as a profile: plunges spread over its width, each down to
// where the tool first meets the profile, then a finish pass along it.
GrooveCut grooveProfilePlunges(const std::vector<ZrPoint>& profile, double toolWidth, bool inside,
                               const TurnParams& params);

// Thread passes: 0.6134 x pitch deep at 0.004 in a pass, 6 to 24 passes,
// plus 2 spring passes; 0 for no pitch.
int threadPassCount(double pitch);
// Approach and run-out added to every thread pass.
double threadRunout(double pitch);

}  // namespace quorrel::estimate
