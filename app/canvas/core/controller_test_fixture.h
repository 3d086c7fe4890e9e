#pragma once
// The base of the controller tests: a store fixture and a controller over the
// synthetic test page, 800 x 600 pixels, one page unit to a pixel.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_test_page.h"
#include "app/store/store_test_fixture.h"

namespace quorrel::canvas::testing {

struct NullUi : CanvasUi {
  void changed() override {}
  void copyText(const std::string&) override {}
};

class ControllerTest : public ::testing::Test {
 protected:
  // Made once the store holds what the test starts from.
  void makeController() {
    c = std::make_unique<CanvasController>(f.s(), ui, [] { return 0; });
    c->resize({800, 600});
    c->setPage(testPage());
    c->setTransform({1, 0, 0});
  }
  void click(Point p, Mods m = {}) {
    c->press(p, Button::Left, m);
    c->release(p, Button::Left, m);
  }
  bool key(Key k, char ch = 0) { return c->key(KeyEvent{k, ch, {}, false}, FocusKind::None); }
  using Form = CanvasController::LengthForm;
  // Texts typed into the length fields of an open form, in its order.
  void fill(Form form, std::vector<std::string> texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) c->editFormLength(form, i, texts[i]);
  }
  std::vector<records::Ref<records::Feature>> features() const {
    const auto l = f.active();
    return {l->features->begin(), l->features->end()};
  }

  store::testing::StoreFixture f;
  NullUi ui;
  std::unique_ptr<CanvasController> c;
};

}  // namespace quorrel::canvas::testing
