#pragma once
// Roles that assistive technology cannot guess from the widget class: the
// overlays are dialogs and the splitter handles separators.

namespace quorrel::ui {

// Installs the kit's accessibility factory once; later calls do nothing.
void installKitAccessibility();

}  // namespace quorrel::ui
