#pragma once
// The estimator's road on the Gripper print, from the open print to a quote
// ready to send: the material and machine answered, the scale set on a hole
// of the callout's size, a stock box, the four holes drilled to depth, the
// pocket traced with one Follow click and given its cutter, every quote field
// filled and the review ticked. Page points come from the print's own lines.

#include <string>

#include "src/lib/testing/road_driver.h"

namespace quorrel::host::testing {

// The print this road is for.
inline constexpr const char* kGripperPrint = "prints/Gripper.PDF";

// The values the road types.
struct GripperRoad {
  static constexpr double kHoleMm = 6.6;  // the callout "4x 6.60"
  static constexpr double kHoleDepthMm = 12;
  static constexpr double kPocketDepthMm = 5;
};

// The first steps on the open Gripper print: aluminium on a mill, and the
// scale set on a hole of the callout's size, which leaves the stock tool on.
// Empty when every step went through, else the step that did not.
std::string scaleGripper(RoadDriver& road);

// Runs the road on the open Gripper print; empty when every step went
// through, else the step that did not.
std::string priceGripper(RoadDriver& road);

// From "Done, price it" to every quote field filled, in the order the steps
// bar asks for them; the review comes next. Empty when every step went
// through.
std::string fillQuoteFields(RoadDriver& road);

// From "Done, price it" to the review ticked: every quote field filled, in
// the order the steps bar asks for them. Empty when every step went through.
std::string fillQuote(RoadDriver& road);

}  // namespace quorrel::host::testing
