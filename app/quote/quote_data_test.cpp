#include "app/quote/quote_data.h"

#include <gtest/gtest.h>

#include "app/quote/signature.h"
#include "app/quote/testing/projects.h"

namespace quorrel::quote {
namespace {

using namespace testing;

QuoteContext context() {
  QuoteContext c;
  c.company = "Acme Machine";
  c.terms = "Net 30.";
  c.date = longDate(2026, 12, 14);
  return c;
}

TEST(LongDate, EnglishLongForm) {
  EXPECT_EQ(longDate(2026, 12, 14), "December 14, 2026");
  EXPECT_EQ(longDate(2027, 1, 5), "January 5, 2027");
  EXPECT_EQ(longDate(2027, 13, 5), "");
}

TEST(QuoteContext, FromStoredSettings) {
  model::MemorySettings settings;
  model::saveCompanyName(settings, "Acme Machine");
  model::saveTerms(settings, "Net 30.");
  model::rememberShopRate(settings, "shop", 85);
  const QuoteContext c = quoteContext(settings, 2026, 12, 14);
  EXPECT_EQ(c.company, "Acme Machine");
  EXPECT_EQ(c.terms, "Net 30.");
  EXPECT_EQ(c.remembered, (model::Rates{{"shop", 85}}));
  EXPECT_EQ(c.date, "December 14, 2026");
  EXPECT_FALSE(c.image);
}

TEST(QuoteData, FieldsTimesAndNumbering) {
  // Setup A holds three layers that cut nothing, so it is untimed, but its
  // layers still take numbers 1 to 3; setup B's drill is number 4.
  records::Project p =
      projectOf({setupOf("A", {emptyMillLayer("a1"), emptyMillLayer("a2"), emptyMillLayer("a3")}),
                 setupOf("B", {drillLayer("b1", 4), drillLayer("b2", 1)})},
                "aluminum");
  p.pdfName = "bracket.pdf";
  records::QuoteSettings q;
  q.customer = "Bolt Works";
  q.partNo = "BR-100";
  q.shopDollars = true;
  p.quote = records::makeRef(q);
  QuoteContext c = context();
  records::PrintImage image;
  image.width = 10;
  image.height = 5;
  c.image = image;

  tooling::MaterialTable materials;
  const QuoteData d = quoteData(p, c, materials);
  EXPECT_EQ(d.company, "Acme Machine");
  EXPECT_EQ(d.terms, "Net 30.");
  EXPECT_EQ(d.date, "December 14, 2026");
  EXPECT_EQ(d.customer, "Bolt Works");
  EXPECT_EQ(d.partNo, "BR-100");
  EXPECT_EQ(d.description, "");
  EXPECT_TRUE(d.dollars);
  EXPECT_EQ(d.printName, "bracket.pdf");
  EXPECT_EQ(d.material, "Aluminum (6061, A356)");
  EXPECT_EQ(d.feedUnit, "in/min");
  ASSERT_TRUE(d.image);
  EXPECT_EQ(d.image->width, 10);
  EXPECT_EQ(d.quote, q);

  ASSERT_EQ(d.setups.size(), 2u);
  EXPECT_TRUE(d.setups[0].ops.empty());
  EXPECT_EQ(d.setups[0].totalSec, 0);
  ASSERT_EQ(d.setups[1].ops.size(), 2u);
  const QuoteOpData& op = d.setups[1].ops[0];
  EXPECT_EQ(op.no, 4);
  EXPECT_EQ(d.setups[1].ops[1].no, 5);
  EXPECT_EQ(op.layerId, "b1");
  EXPECT_EQ(op.description, "Drill b1");
  EXPECT_EQ(op.work, "4 holes");
  EXPECT_EQ(d.setups[1].ops[1].work, "1 hole");
  EXPECT_EQ(d.setups[1].machine, tooling::defaultMachineFor(records::MachineType::Mill).name);

  // The times, worked by hand. The first catalogue drill, the smallest, is
  // the #80 (0.0135 in). Aluminum drills at 400 sfm:
  // 400 x 12 / (pi x 0.0135) = 113,177 rpm, held to the mill's 10,000. It
  // feeds 2.5 % of the diameter per rev, 0.0003375 rounded to 0.0003 in, so
  // 3.0 in/min. A G81 hole feeds the 0.5 in depth plus 0.125 in of approach:
  // 0.625 / 3 min = 12.5 s.
  // b1, 4 holes after a tool change: cut 50 s. Rapids: 3 moves between holes,
  // each 2 x 1 in of clearance at 800 in/min = 0.15 s raised to the 0.5 s
  // floor, and the tool-change travel 2 x (15 / 1000 + 15 / 800) min = 4.05 s;
  // 5.55 s, shown 6.
  // b2, 1 hole with the same tool: cut 12.5 s, shown 13 (halves go up); its
  // approach 0.5 s, shown 1. One tool change, 6 s.
  // The cycle adds the shown seconds: 50 + 6 + 13 + 1 + 6 = 76 s.
  EXPECT_EQ(op.rpm, "10000");
  EXPECT_EQ(op.feed, "3.0");
  EXPECT_EQ(op.cutSec, 50);
  EXPECT_EQ(op.rapidSec, 6);
  EXPECT_EQ(d.setups[1].ops[1].cutSec, 13);
  EXPECT_EQ(d.setups[1].ops[1].rapidSec, 1);
  EXPECT_EQ(d.setups[1].toolChanges, 1);
  EXPECT_EQ(d.setups[1].timedSec, 76);
  EXPECT_EQ(d.setups[1].totalSec, 76);
  EXPECT_EQ(d.rows[1].cycleSec, 76);
  EXPECT_TRUE(hasCycleTime(d));
  EXPECT_FALSE(lacksShopRate(d));
  EXPECT_EQ(d.lots.size(), 4u);
}

TEST(QuoteData, MillimetreWorkAndFeedTexts) {
  // A 12.35 in trace at 72 page units to the inch, cut in two passes.
  records::Layer l = layerWith("m1", "Contour", records::ToolType::EndMill);
  l.totalDepth = 0.2;
  l.depthPerPass = 0.1;
  records::Feature f;
  f.id = "f1";
  f.points = {{0, 0}, {12.35 * 72, 0}};
  l.features = records::makeRef(records::FeatureList{records::makeRef(f)});
  records::Project p = projectOf({setupOf("A", {l})}, "aluminum");
  records::Calibration cal;
  cal.ppi = 72;
  p.calibrations = records::makeRef(records::CalibrationMap{{1, cal}});

  tooling::MaterialTable materials;
  QuoteData d = quoteData(p, context(), materials);
  ASSERT_EQ(d.setups[0].ops.size(), 1u);
  EXPECT_EQ(d.setups[0].ops[0].work, "12.35 in, 2 passes");
  // The smallest catalogue end mill, 1/16 in with 4 flutes, in aluminum:
  // 1000 sfm is 61,115 rpm, held to 10,000; 1 % of the diameter per tooth,
  // 0.000625 rounded to 0.0006 in: 10,000 x 4 x 0.0006 = 24 in/min.
  EXPECT_EQ(d.setups[0].ops[0].feed, "24.0");

  p.units = records::Units::Mm;
  d = quoteData(p, context(), materials);
  EXPECT_EQ(d.feedUnit, "mm/min");
  EXPECT_EQ(d.setups[0].ops[0].work, "313.7 mm, 2 passes");  // 12.35 x 25.4 = 313.69
  EXPECT_EQ(d.setups[0].ops[0].feed, "610");                 // 24 x 25.4 = 609.6, whole millimetres
}

TEST(QuoteData, TapFedByPitchShowsThePitch) {
  records::Layer tap = layerWith("t1", "Tap", records::ToolType::Tap);
  tap.holeCount = 2;
  records::Project p = projectOf({setupOf("A", {tap})}, "aluminum");
  tooling::MaterialTable materials;
  const QuoteData d = quoteData(p, context(), materials);
  ASSERT_EQ(d.setups[0].ops.size(), 1u);
  EXPECT_EQ(d.setups[0].ops[0].feedMode, records::FeedMode::Pitch);
  ASSERT_TRUE(tap.tool.pitch);
  EXPECT_EQ(d.setups[0].ops[0].feedPer, *tap.tool.pitch);
}

TEST(QuoteData, ProjectWithoutQuoteTakesTheDefaults) {
  records::Project p = projectOf({setupOf("A", {drillLayer("d", 2)})}, "aluminum");
  p.quote = nullptr;
  tooling::MaterialTable materials;
  const QuoteData d = quoteData(p, context(), materials);
  EXPECT_EQ(d.quote, records::defaultQuoteSettings());
  EXPECT_EQ(d.material, "Aluminum (6061, A356)");
  p.materialId = "no-such-material";
  EXPECT_EQ(quoteData(p, context(), materials).material, "");
}

std::string signatureOf(const std::vector<records::Project>& tabs) {
  tooling::MaterialTable materials;
  std::vector<std::string> texts;
  for (const auto& p : tabs) texts.push_back(reviewSignatureText(quoteData(p, QuoteContext{}, materials)));
  return digestStrings(texts);
}

TEST(ReviewSignature, MovesWithTimesButNotWithMoney) {
  const records::Project base = projectOf({setupOf("A", {drillLayer("d1", 4)})}, "aluminum");
  const std::string sig = signatureOf({base});

  auto withSetup = [&](auto change) {
    records::Project p = base;
    records::Setup s = *(*p.setups)[0];
    change(s);
    p.setups = records::makeRef(records::SetupList{records::makeRef(s)});
    return p;
  };
  auto withQuote = [&](auto change) {
    records::Project p = base;
    records::QuoteSettings q = *p.quote;
    change(q);
    p.quote = records::makeRef(q);
    return p;
  };
  auto withLayer = [&](auto change) {
    return withSetup([&](records::Setup& s) {
      records::Layer l = *(*s.layers)[0];
      change(l);
      s.layers = records::makeRef(records::LayerList{records::makeRef(l)});
    });
  };

  struct Case {
    const char* what;
    records::Project project;
    bool moves;
  };
  records::Project steel = base;
  steel.materialId = "free-machining-steel";
  const std::vector<Case> cases = {
      {"rate", withSetup([](records::Setup& s) { s.machine.hourlyRate = 140; }), false},
      {"setup hours", withSetup([](records::Setup& s) { s.setupHours = 3; }), false},
      {"margin", withQuote([](records::QuoteSettings& q) { q.marginPct = 45; }), false},
      {"lots", withQuote([](records::QuoteSettings& q) {
         q.lots = {5, 50};
       }),
       false},
      {"customer", withQuote([](records::QuoteSettings& q) { q.customer = "Other"; }), false},
      {"load time", withSetup([](records::Setup& s) { s.loadUnloadSec = 45; }), true},
      {"cycle adjust", withSetup([](records::Setup& s) { s.cycleAdjustPct = 110; }), true},
      {"material", steel, true},
      {"rpm", withLayer([](records::Layer& l) { l.sfmOverride = 5; }),
       true},  // slow enough to be under the spindle limit
  };
  for (const auto& c : cases) EXPECT_EQ(signatureOf({c.project}) != sig, c.moves) << c.what;
  EXPECT_NE(signatureOf({base, base}), sig) << "added tab";
}

TEST(ReviewSignature, TextLayout) {
  QuoteData d;
  d.material = "6061 \"T6\"";
  QuoteSetupData s;
  s.machine = "Mill";
  s.adjustPct = 110;
  s.timedSec = 255.6;
  s.totalSec = 281.5;
  s.loadSec = 30;
  s.toolChanges = 2;
  QuoteOpData op;
  op.tool = "1/2 End Mill";
  op.rpm = "2500";
  op.cutSec = 150;
  op.rapidSec = 18;
  s.ops = {op};
  QuoteSetupData idle;
  idle.machine = "Lathe";
  d.setups = {s, idle};
  EXPECT_EQ(
      reviewSignatureText(d),
      R"(["6061 \"T6\"",[["Mill",110,256,282,30,2,[["1/2 End Mill","2500",150,18]]],["Lathe",100,0,0,0,0,[]]]])");
}

TEST(ReviewSignature, StatusGatesOnTimeRateAndConfirmation) {
  QuoteData timed;
  QuoteRow row;
  row.cycleSec = 60;
  row.rate = 60;
  timed.rows = {row};
  const TabReview tab = tabReview(timed);
  EXPECT_TRUE(tab.timed);
  EXPECT_FALSE(tab.noRate);
  const std::string sig = reviewStatus({tab}, std::nullopt).sig;
  EXPECT_EQ(sig, digestStrings({reviewSignatureText(timed)}));

  EXPECT_TRUE(reviewStatus({tab}, sig).confirmed);
  EXPECT_FALSE(reviewStatus({tab}, std::nullopt).confirmed);
  EXPECT_FALSE(reviewStatus({tab}, "811c9dc5").confirmed);
  EXPECT_FALSE(reviewStatus({tab, tab}, sig).confirmed);  // another tab moves the signature

  // Timed without a rate is never confirmed, whatever reviewedSig holds.
  QuoteData unrated = timed;
  unrated.rows[0].rate = 0;
  const TabReview noRate = tabReview(unrated);
  const ReviewStatus s = reviewStatus({noRate}, reviewStatus({noRate}, std::nullopt).sig);
  EXPECT_TRUE(s.timed);
  EXPECT_TRUE(s.noRate);
  EXPECT_FALSE(s.confirmed);

  // Nothing timed is never confirmed either.
  const TabReview idle = tabReview(QuoteData{});
  EXPECT_FALSE(reviewStatus({idle}, reviewStatus({idle}, std::nullopt).sig).confirmed);
}

TEST(QuoteParts, OnlyTimedTabsGoOnTheQuote) {
  QuoteData untimed;
  untimed.rows = {QuoteRow{}};
  QuoteData timed = untimed;
  timed.rows[0].cycleSec = 60;
  const std::vector<std::string> ids = {"p1", "p2", "p3"};
  const std::vector<std::string> titles = {"BR-100", "plate", "Part 3"};

  const auto kept = keepTimedParts({{"p1", true, untimed}, {"p2", false, timed}, {"p3", false, untimed}});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, "p2");
  const auto labels = untimedTabLabels(ids, titles, kept);
  EXPECT_EQ(labels, (std::vector<std::string>{"tab 1 (BR-100)", "tab 3 (Part 3)"}));
  EXPECT_EQ(untimedTabsWarning(labels),
            "2 tabs have nothing timed and are not on this quote: tab 1 (BR-100), tab 3 (Part 3).");
  EXPECT_EQ(untimedTabsWarning({"tab 2 (plate)"}),
            "1 tab has nothing timed and is not on this quote: tab 2 (plate).");

  // None timed: every tab goes on the quote, and nothing is left off.
  const auto all = keepTimedParts({{"p1", true, untimed}, {"p2", false, untimed}, {"p3", false, untimed}});
  EXPECT_EQ(all.size(), 3u);
  EXPECT_TRUE(untimedTabLabels(ids, titles, all).empty());
  EXPECT_EQ(untimedTabsWarning({}), "");
}

TEST(QuoteParts, ShopRateLacking) {
  QuoteData d;
  d.rows = {QuoteRow{}};
  d.rows[0].rate = 0;
  EXPECT_FALSE(lacksShopRate(d));  // untimed
  d.rows[0].cycleSec = 10;
  EXPECT_TRUE(lacksShopRate(d));
  d.rows[0].rate = 60;
  EXPECT_FALSE(lacksShopRate(d));
}

TEST(PrintCapture, FailedOrMissingCaptureGivesNoPicture) {
  PrintCapture capture;
  EXPECT_FALSE(capture.capturePrintImage());
  capture.set([]() -> std::optional<records::PrintImage> { return std::nullopt; });
  EXPECT_FALSE(capture.capturePrintImage());
  capture.set([]() -> std::optional<records::PrintImage> { throw std::runtime_error("no bitmap"); });
  EXPECT_FALSE(capture.capturePrintImage());
  capture.set([]() -> std::optional<records::PrintImage> { return records::PrintImage{}; });
  EXPECT_FALSE(capture.capturePrintImage());  // empty picture

  records::PrintImage good;
  good.jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8});
  good.width = 1650;
  good.height = 1275;
  capture.set([good] { return std::optional<records::PrintImage>(good); });
  ASSERT_TRUE(capture.capturePrintImage());
  EXPECT_EQ(capture.capturePrintImage()->width, 1650);
  capture.clear();
  EXPECT_FALSE(capture.capturePrintImage());
}

// The picture taken now and painted later: what the painting gives is
// checked as a capture is; without a way to paint aside, it is taken now.
TEST(PrintCapture, APictureTakenNowIsPaintedLater) {
  using Fn = PrintCapture::Fn;
  records::PrintImage good;
  good.jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8});
  good.width = 1650;
  good.height = 1275;
  PrintCapture capture;
  EXPECT_FALSE(capture.preparePrintImage());

  int taken = 0, painted = 0;
  capture.set([] { return std::optional<records::PrintImage>(); },
              [&]() -> Fn {
                ++taken;
                return [&, good] {
                  ++painted;
                  return std::optional<records::PrintImage>(good);
                };
              });
  const Fn paint = capture.preparePrintImage();
  ASSERT_TRUE(paint);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(painted, 0) << "painted only when asked";
  ASSERT_TRUE(paint());
  EXPECT_EQ(paint()->height, 1275);

  const Fn failures[] = {
      [] { return std::optional<records::PrintImage>(records::PrintImage{}); },
      []() -> std::optional<records::PrintImage> { throw std::runtime_error("no bitmap"); },
  };
  for (const Fn& failing : failures) {
    capture.set(nullptr, [failing] { return failing; });
    const Fn later = capture.preparePrintImage();
    ASSERT_TRUE(later);
    EXPECT_FALSE(later());
  }
  capture.set(nullptr, [] { return Fn(); });
  EXPECT_FALSE(capture.preparePrintImage()) << "nothing to take";

  capture.set([good] { return std::optional<records::PrintImage>(good); });
  const Fn now = capture.preparePrintImage();
  ASSERT_TRUE(now);
  capture.clear();
  EXPECT_TRUE(now()) << "taken when prepared";
}

}  // namespace
}  // namespace quorrel::quote
