/*
 * Builds one fixed part, setting its fields directly and calling priceLot only for the lots; each
 * call returns a fresh value that a test can alter freely.
 */
#pragma once
// Quote data made by hand for document tests and benchmarks: a bracket with
// one mill setup timed at 600 s and priced at $60/hr.

#include <string>

#include "app/quote/quote_data.h"

namespace quorrel::quote::testing {

inline QuoteOpData sampleOp(int no, const std::string& name, double cut, double rapid) {
  QuoteOpData o;
  o.no = no;
  o.description = name;
  o.tool = "1/2 End Mill";
  o.rpm = "7639";
  o.feed = "152.8";
  o.work = "12.35 in, 2 passes";
  o.cutSec = cut;
  o.rapidSec = rapid;
  return o;
}

inline QuoteData samplePart() {
  QuoteData d;
  d.company = "Acme Machine";
  d.date = "December 14, 2026";
  d.customer = "Bolt Works";
  d.partNo = "BR-100";
  d.description = "Bracket";
  d.quoteNo = "Q-7";
  d.leadTime = "3 weeks";
  d.shipping = "FOB shop";
  d.printName = "bracket.pdf";
  d.material = "6061 Aluminum";
  d.feedUnit = "in/min";
  QuoteSetupData s;
  s.id = "setup-1";
  s.name = "Setup 1";
  s.machine = "Mill";
  s.ops = {sampleOp(1, "Face", 200, 20), sampleOp(2, "Contour", 300, 40)};
  s.toolChanges = 2;
  s.toolChangeSec = 40;
  // Matches the operations: 200 + 20 + 300 + 40 = 560 s, plus 40 s of tool changes.
  s.timedSec = 600;
  s.totalSec = 600;
  s.loadSec = 30;
  d.setups = {s};
  QuoteRow r;
  r.name = "Setup 1";
  r.timedSec = r.cycleSec = 600;
  r.loadSec = 30;
  r.setupHours = 1;
  r.rate = 60;
  r.tools = 1;
  d.rows = {r};
  // The rows must be filled in before this, since priceLot is given them; d.quote keeps its
  // defaults, and the lots are 1 and 10.
  d.lots = {priceLot(d.rows, d.quote, 1), priceLot(d.rows, d.quote, 10)};
  return d;
}

}  // namespace quorrel::quote::testing
