#include "src/lib/testing/gripper_road.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/testing/widget_testing.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"

namespace quorrel::host::testing {

using ui::testing::findByAccessibleName;

std::string scaleGripper(RoadDriver& road) {
  const store::ProjectStore& store = road.app().store();
  const print::PageRender& page = road.page();

  // The material and the machine, in the box over the print.
  QWidget* ask = findByAccessibleName(&road.window(), "Material and machine");
  auto* material = findByAccessibleName<QComboBox>(ask, "Material");
  if (!ask || !ask->isVisible() || !material) return "the material and machine question";
  material->setFocus();
  QTest::keyClicks(material, "Alu");
  if (!road.click("Mill", ask) || store.state().materialId != "aluminum") return "Mill, of aluminum";

  // The print is in millimetres; its holes are called out "4x 6.60": the
  // four circles of one size inside the part's rim. The answer leaves the
  // print waiting for its scale.
  const geometry::PrintLine* outline = pagefacts::largestCircle(page);
  if (!outline) return "the part's rim";
  const geometry::PrintCircle rim = *outline->circle;
  const auto hole = pagefacts::holeOfCount(page, rim, 4);
  if (!hole || !road.click("Metric") || store.state().mode != store::Mode::Calibrate) return "metric";
  if (!road.click("A circle")) return "A circle";
  road.clickPage({hole->c.x + hole->r, hole->c.y});
  if (!road.type("ScaleValue", QString::number(GripperRoad::kHoleMm), true) ||
      store.state().calibrations->count(1) == 0)
    return "the scale";
  return {};
}

std::string priceGripper(RoadDriver& road) {
  const store::ProjectStore& store = road.app().store();
  const print::PageRender& page = road.page();
  if (std::string failed = scaleGripper(road); !failed.empty()) return failed;
  const geometry::PrintLine* outline = pagefacts::largestCircle(page);
  const geometry::PrintCircle rim = *outline->circle;
  const auto hole = pagefacts::holeOfCount(page, rim, 4);

  // The stock: a box round the part's outline, its size typed.
  if (store.state().mode != store::Mode::SkBox) return "the stock tool";
  road.clickPage({rim.c.x - rim.r - 4, rim.c.y - rim.r - 4});
  road.clickPage({rim.c.x + rim.r + 4, rim.c.y + rim.r + 4});
  // Typed as bar sizes: the drawn size up to the next 5 mm.
  for (const char* side : {"StockLength", "StockWidth"}) {
    QLineEdit* size = road.box(side);
    const double drawn = size ? size->text().toDouble() : 0;
    if (!(drawn > 0) || !road.type(side, QString::number(std::ceil(drawn / 5) * 5), side[5] == 'W'))
      return "the stock size";
  }

  // Every hole of the callout's size at once, and their depth.
  if (!road.click("Drill") ||
      !road.type("Drill: which size?: type a size", QString::number(GripperRoad::kHoleMm), true) ||
      store.state().mode != store::Mode::Draw)
    return "the drill";
  if (!road.click("All this size")) return "All this size";
  road.clickPage({hole->c.x + hole->r, hole->c.y});
  road.key(Qt::Key_Return);
  if (!road.type("DepthValue", QString::number(GripperRoad::kHoleDepthMm), true)) return "the hole depth";

  // The pocket: its outline is the one straight-sided shape inside the rim,
  // taken whole by one Follow click on its edge.
  const auto pocket = pagefacts::straightOutlineInside(page, rim, outline->w);
  if (!pocket || !road.click("Pocket") || !road.click("Follow (F)")) return "the pocket";
  road.clickPage({(pocket->x0 + pocket->x1) / 2, pocket->y0});
  road.key(Qt::Key_Return);
  if (!road.type("DepthValue", QString::number(GripperRoad::kPocketDepthMm), true)) return "the pocket depth";
  // Its cutter, from the tool list by its size.
  if (!road.type("Tool name", "1/4") || !road.pickRow("Tool list", "1/4\" end mill")) return "the end mill";

  return fillQuote(road);
}

std::string fillQuoteFields(RoadDriver& road) {
  // The quote: every field it asks for, in its order.
  if (!road.click("Next step")) return "Done, price it";
  for (auto [name, text] : {std::pair{"Customer", "Acme Robotics"},
                            {"Part number", "UR10-29.20"},
                            {"Description", "Gripper cam adapter"},
                            {"Quote number", "Q-1019"},
                            {"Lead time", "3 weeks"},
                            {"Shipping", "FOB Origin"},
                            {"Material cost per part", "14.50"},
                            {"Lot sizes", "10, 50"}}) {
    if (!road.type(name, text, true)) return name;
  }
  // The shop rate: "Next step" takes the cursor to the box.
  if (road.hint() != "Fill in the shop rate, then press Enter." || !road.click("Next step")) return "rate";
  // The box takes the keyboard a moment after the click.
  const bool inRate = QTest::qWaitFor(
      [&road] {
        QWidget* f = road.window().focusWidget();
        return f && f->accessibleName().endsWith(" shop rate per hour");
      },
      10000);
  if (!inRate || !road.typeHere("95", true)) return "the shop rate";
  // Enter takes the keyboard on to the send button a moment later; "Next
  // step" pressed before then may not open the review.
  const bool walked = QTest::qWaitFor(
      [&road] {
        auto* send = qobject_cast<QPushButton*>(road.window().focusWidget());
        return send && send->text() == "Review quote";
      },
      10000);
  if (!walked) return "the send button";
  return {};
}

std::string fillQuote(RoadDriver& road) {
  if (std::string stalled = fillQuoteFields(road); !stalled.empty()) return stalled;
  // The review, ticked.
  if (!road.click("Next step")) return "Review quote";
  QWidget* review = findByAccessibleName(&road.window(), "Review before pricing");
  if (!review || !review->isVisible() || !road.tick("These times and settings look right to me.", review))
    return "the review";
  return {};
}

}  // namespace quorrel::host::testing
