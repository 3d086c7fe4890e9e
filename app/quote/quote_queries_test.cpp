/*
 * Checks the quote queries against a real store that is edited between calls. A fixture gives a
 * project with one timed hole, and the tests place copies of it, or empty projects, in part tabs
 * around the active one. They cover which tabs are quoted, where pictures and shared fields come
 * from, and whether the kept checklist and review follow the edits. Queries hold a reference to
 * the store, so they are made after the store they read.
 */
#include "app/quote/quote_queries.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/store/store_selectors.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::quote {
namespace {

using store::testing::StoreFixture;

// A store whose current project drills one hole on a scaled page, and
// helpers for part tabs around it.
struct QuoteFixture : StoreFixture {
  // Leaves the setup with work to time but no hourly rate, which the review test relies on for its
  // first, unconfirmed state.
  QuoteFixture() {
    openCalibratedPrint();
    s().addOperation("drill");
    s().addHolePoint(1, {100, 100});
  }
  std::string setupId() const { return setup(0)->id; }
  void rate(std::optional<double> r) {
    store::SetupQuotePatch patch;
    patch.hourlyRate = r;
    s().patchSetupQuote(setupId(), patch);
  }
  static records::Part storedPart(const std::string& id, records::Project project,
                                  std::optional<records::PrintImage> picture = std::nullopt) {
    records::Part part;
    part.id = id;
    part.project = records::makeRef(std::move(project));
    part.picture = std::move(picture);
    return part;
  }
  // Has a file name and no setups of its own, so nothing in it can be timed. The name still gives
  // the tab a title: "a.pdf" shows as "a" in the labels.
  static records::Project untimed(const std::string& pdfName) {
    records::Project p;
    p.pdfName = pdfName;
    return p;
  }
};

std::vector<std::string> ids(const std::vector<QuotePartEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

// The timed tab sits in the middle, so the labels must carry the real tab positions, 1 and 3, and
// not a running count of the tabs left off.
TEST(QuoteQueries, OnlyTimedTabsGoOnTheQuoteAndTheOthersAreNamed) {
  QuoteFixture f;
  QuoteQueries q(f.s());
  f.s().setParts({QuoteFixture::storedPart("p1", QuoteFixture::untimed("a.pdf")),
                  QuoteFixture::storedPart("p2", f.s().toProject()),
                  QuoteFixture::storedPart("p3", QuoteFixture::untimed("c.pdf"))},
                 "p2");
  const auto kept = q.collectQuoteParts(std::nullopt, {});
  EXPECT_EQ(ids(kept), std::vector<std::string>{"p2"});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].active);
  const auto labels = q.untimedTabs({});
  EXPECT_EQ(labels, (std::vector<std::string>{"tab 1 (a)", "tab 3 (c)"}));
  // rfind with position 0 finds the text only at the very start, so the rest of the warning can be
  // worded freely.
  EXPECT_EQ(untimedTabsWarning(labels).rfind("2 tabs have nothing timed", 0), 0u);

  // With nothing timed anywhere every tab goes on the quote and none is named.
  StoreFixture bare;
  QuoteQueries none(bare.s());
  bare.s().setParts({QuoteFixture::storedPart("a", QuoteFixture::untimed("a.pdf")),
                     QuoteFixture::storedPart("b", bare.s().toProject())},
                    "b");
  EXPECT_EQ(ids(none.collectQuoteParts(std::nullopt, {})), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(none.untimedTabs({}).empty());
}

// The two pictures differ only in width, 2 for the capture and 7 for the stored one, so the width
// tells which source an entry used.
TEST(QuoteQueries, OnlyTheShopCopyCarriesPictures) {
  QuoteFixture f;
  PrintCapture capture;
  records::PrintImage shown;
  shown.jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0xD8});
  shown.width = 2;
  shown.height = 1;
  capture.set([&] { return std::optional<records::PrintImage>(shown); });
  QuoteQueries q(f.s(), &capture);
  records::PrintImage stored = shown;
  stored.width = 7;
  records::Project other = f.s().toProject();
  f.s().setParts(
      {QuoteFixture::storedPart("p1", f.s().toProject()), QuoteFixture::storedPart("p2", other, stored)},
      "p1");

  const auto shop = q.collectQuoteParts(QuotePdfKind::Shop, {});
  // Both tabs hold the same timed project, so neither is filtered out and both pictures can be
  // compared.
  ASSERT_EQ(shop.size(), 2u);
  ASSERT_TRUE(shop[0].data.image && shop[1].data.image);
  EXPECT_EQ(shop[0].data.image->width, 2);  // the canvas's capture for the active part
  EXPECT_EQ(shop[1].data.image->width, 7);  // the stored picture for the others
  for (const auto& entry : q.collectQuoteParts(QuotePdfKind::Customer, {})) EXPECT_FALSE(entry.data.image);
}

TEST(QuoteQueries, StoredPartsTakeTheSharedQuoteFieldsOfTheActivePart) {
  QuoteFixture f;
  QuoteQueries q(f.s());
  records::Project other = f.s().toProject();
  records::QuoteSettings own;
  own.customer = "Old customer";
  own.partNo = "B-2";
  other.quote = records::makeRef(own);
  // The records are copied before the customer is typed, so "Acme" exists only in the live quote.
  // Finding it on p2 shows that the shared fields are read from there and not from p1's stored
  // record.
  f.s().setParts({QuoteFixture::storedPart("p1", f.s().toProject()), QuoteFixture::storedPart("p2", other)},
                 "p1");
  f.s().setQuote([](records::QuoteSettings& qs) { qs.customer = "Acme"; });
  const auto entries = q.collectQuoteParts(std::nullopt, {});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].data.customer, "Acme");
  EXPECT_EQ(entries[1].data.partNo, "B-2");  // not shared: the part keeps its own
}

TEST(QuoteQueries, TheCheckListOfAnotherPartSeesTheSharedFieldsOfTheActivePart) {
  using Q = records::QuoteSettings;
  // One quote field, the exact check text shown when it is empty, and whether the active part's
  // value replaces the one on other parts.
  struct Case {
    std::optional<std::string> Q::*field;
    std::string missing;
    bool shared;
  };
  const Case cases[] = {
      {&Q::customer, "No customer.", true},
      {&Q::quoteNo, "No quote number.", true},
      {&Q::leadTime, "No lead time.", true},
      {&Q::shipping, "No shipping terms.", true},
      {&Q::partNo, "No part number.", false},
      {&Q::description, "No description. It is the title of the part on the quote.", false},
  };
  const auto listed = [](const PartChecks& part, const std::string& text) {
    return std::any_of(part.checks.begin(), part.checks.end(),
                       [&](const CheckItem& c) { return c.text == text; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // A new store for each case, so a field filled for one case cannot hide a gap in the next.
    QuoteFixture f;
    // Puts p1 on the live project and p2 beside it with a quote holding only the field under test,
    // then returns the checks of p2.
    const auto otherChecks = [&](std::optional<std::string> own) {
      records::Project other = f.s().toProject();
      Q quote;
      quote.*c.field = std::move(own);
      other.quote = records::makeRef(quote);
      f.s().setParts(
          {QuoteFixture::storedPart("p1", f.s().toProject()), QuoteFixture::storedPart("p2", other)}, "p1");
      const auto parts = quotePartChecks(f.s().state(), f.s().toProject(), f.materials, {});
      EXPECT_EQ(parts.size(), 2u);
      EXPECT_TRUE(parts.at(0).active);
      // An ASSERT cannot be used in a lambda that returns a value, so at() guards the index: a
      // missing part throws instead of reading past the end.
      return parts.at(1);
    };
    // Filled on the active part only: a shared field is filled on the other.
    f.s().setQuote([&](Q& q) { q.*c.field = "typed on the active part"; });
    // For the customer, which is shared, the typed text reaches p2 and the check is gone. For the
    // part number p2 keeps its own empty value, so the check stays.
    EXPECT_EQ(listed(otherChecks(std::nullopt), c.missing), !c.shared);
    // Left empty on the active part, a shared field is empty on every part.
    f.s().setQuote([&](Q& q) { q.*c.field = std::nullopt; });
    // The reverse case: the empty live customer replaces p2's own text and the check appears,
    // while p2's own part number still counts.
    EXPECT_EQ(listed(otherChecks("its own"), c.missing), c.shared);
  }

  // The other part's own quote missing: the live quote stands in for it.
  QuoteFixture f;
  records::Project bare = f.s().toProject();
  bare.quote = nullptr;
  f.s().setParts({QuoteFixture::storedPart("p1", f.s().toProject()), QuoteFixture::storedPart("p2", bare)},
                 "p1");
  // The part number is not a shared field, so "A-1" can reach p2 only by the whole live quote
  // being used in place of the missing one.
  f.s().setQuote([](Q& q) { q.partNo = "A-1"; });
  const auto parts = quotePartChecks(f.s().state(), f.s().toProject(), f.materials, {});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_FALSE(listed(parts[1], "No part number."));
}

TEST(QuoteQueries, ReviewIsConfirmedUntilATimeMoves) {
  QuoteFixture f;
  QuoteQueries q(f.s());
  f.s().setParts({QuoteFixture::storedPart("p1", f.s().toProject())}, "p1");

  // A timed setup without a rate is never confirmed, whatever reviewedSig holds.
  ReviewStatus st = q.quoteReviewStatus();
  EXPECT_TRUE(st.timed);
  EXPECT_TRUE(st.noRate);
  f.s().setQuote([&](records::QuoteSettings& qs) { qs.reviewedSig = st.sig; });
  EXPECT_FALSE(q.quoteReviewStatus().confirmed);
  // A rate does not move the signature: the review already given now holds.
  f.rate(90);
  // Copied because st is overwritten by the next call, and the first signature is compared again
  // further down.
  const std::string sig = st.sig;
  st = q.quoteReviewStatus();
  EXPECT_FALSE(st.noRate);
  EXPECT_EQ(st.sig, sig);
  EXPECT_TRUE(st.confirmed);

  // Money, rates and lots do not move the signature.
  f.s().setQuote([](records::QuoteSettings& qs) {
    qs.marginPct = 50;
    qs.lots = {5};
  });
  // This writes a new setup record, so the setup's piece is worked out again and must come out
  // with the same text.
  f.rate(120);
  EXPECT_TRUE(q.quoteReviewStatus().confirmed);

  // A load time moves it; so does another tab.
  store::SetupQuotePatch load;
  load.loadUnloadSec = 45;
  f.s().patchSetupQuote(f.setupId(), load);
  EXPECT_FALSE(q.quoteReviewStatus().confirmed);
  const std::string moved = q.quoteReviewStatus().sig;
  EXPECT_NE(moved, sig);
  // The second tab repeats the first one's project, so the signature has to react to the number of
  // tabs and not just to new content.
  f.s().setParts(
      {QuoteFixture::storedPart("p1", f.s().toProject()), QuoteFixture::storedPart("p2", f.s().toProject())},
      "p1");
  EXPECT_NE(q.quoteReviewStatus().sig, moved);
}

// The active part's signature is put together from its setups' pieces, each
// kept while its setup and timing stay: after every kind of edit it is the
// one the whole part gives.
TEST(QuoteQueries, TheActivePartsReviewFollowsEveryEdit) {
  QuoteFixture f;
  f.s().addSetup();
  f.s().addOperation("drill");
  f.s().addHolePoint(1, {200, 100});
  f.s().setParts({QuoteFixture::storedPart("p1", f.s().toProject())}, "p1");
  // One object serves all the steps below, so pieces kept from one edit are there to go stale at
  // the next.
  QuoteQueries q(f.s());
  // Compares the kept review with one worked out from the whole project without any cache.
  // `confirmed` is left out because the whole review is given no reviewed signature.
  const auto expect = [&](const std::string& what) {
    QuoteContext context;
    context.remembered = model::loadShopRates(f.settings);
    const ReviewStatus whole =
        reviewStatus({tabReview(quoteData(f.s().toProject(), context, f.materials))}, std::nullopt);
    const ReviewStatus st = q.quoteReviewStatus();
    EXPECT_EQ(st.sig, whole.sig) << what;
    EXPECT_EQ(st.timed, whole.timed) << what;
    EXPECT_EQ(st.noRate, whole.noRate) << what;
  };
  expect("at first");
  f.s().updateLayer([](records::Layer& l) { l.holeDepth = 0.8; });
  expect("a depth");
  // Rates the first setup only; the second keeps its record, so old and new pieces have to combine
  // correctly.
  f.rate(75);
  expect("a rate");
  store::SetupQuotePatch adjust;
  adjust.cycleAdjustPct = 120;
  f.s().patchSetupQuote(f.setupId(), adjust);
  expect("a cycle adjustment");
  f.s().setMaterial("free-machining-steel");
  expect("the material");
  f.s().setCalibration(1, {0, 0}, {144, 0}, 1);
  expect("the scale");
  f.s().addLayer(f.setupId());
  expect("a layer added");
  f.s().deleteLayer(store::activeLayer(f.st())->id);
  expect("a layer deleted");
  // Pieces are built with the units, but a kept piece is matched by setup record, timing revision
  // and rates. If none of these moved with the units, the old text would show up here.
  f.s().setUnits(records::Units::Mm);
  expect("the units");
}

TEST(QuoteQueries, ChecklistFollowsTheCurrentProject) {
  QuoteFixture f;
  QuoteQueries q(f.s());
  // Returns false for a missing key as well as for an open gap, so only a true result proves that
  // the item is listed.
  const auto gap = [&](GapKey key) {
    for (const auto& item : q.currentQuoteChecklist()) {
      if (item.key == key) return item.done;
    }
    return false;
  };
  ASSERT_EQ(q.currentQuoteChecklist().size(), 9u);
  EXPECT_FALSE(gap(GapKey::Customer));
  f.s().setQuote([](records::QuoteSettings& qs) { qs.customer = "Acme"; });
  EXPECT_TRUE(gap(GapKey::Customer));
  EXPECT_FALSE(gap(GapKey::Rate));
  f.rate(90);
  EXPECT_TRUE(gap(GapKey::Rate));
}

TEST(QuoteQueries, AStoreWithoutAMaterialsTableQuotesFromTheBuiltInRows) {
  QuoteFixture f;
  store::StoreEnv env = f.env();
  env.materials = nullptr;
  // The print opened by the fixture's constructor belonged to the store replaced here, so the
  // page, the operation and the hole are set up again.
  f.store = std::make_unique<store::ProjectStore>(env);
  f.openCalibratedPrint();
  f.s().addOperation("drill");
  f.s().addHolePoint(1, {100, 100});
  QuoteQueries q(f.s());
  EXPECT_EQ(q.currentQuoteChecklist().size(), 9u);
  ASSERT_EQ(q.collectQuoteParts(QuotePdfKind::Shop, {}).size(), 1u);
  EXPECT_TRUE(q.untimedTabs({}).empty());
  EXPECT_TRUE(q.quoteReviewStatus().timed);
}

}  // namespace
}  // namespace quorrel::quote
