#pragma once
// Tapped-hole and port groups: the automatic layer names and the tap a port
// thread is cut with.

#include <string>

#include "app/records/records.h"
#include "app/store/store_state.h"

namespace quorrel::store {

// "Spot drill for T tap", "Drill for T tap" or "Tap T", with T the tap's
// name less a trailing word "tap" and then a trailing "UNC", "UNF" or "fine".
std::string holeGroupLayerName(records::MacroRole role, const records::Tool& tap);

// "Port tool <label>" for the port layer; "Tap <thread> for <label> port"
// for its tap, the thread less a trailing " UN" or " UNF".
std::string portGroupLayerName(records::MacroRole role, const records::Tool& portTool);

// The layer named for its role in its group after the group's tap or port
// tool; a name the user changed stays. A layer without a macro is returned
// unchanged.
records::Layer applyAutoName(const records::Layer& layer, const records::Tool& tool);

// The tap for a port's thread from the saved tools and then the catalogue,
// else a made-up tap of that thread. Nothing for a tool without a port.
std::optional<records::Tool> portTapFor(const records::Tool& portTool, const ToolList& saved,
                                        const ToolList& catalogue);

}  // namespace quorrel::store
