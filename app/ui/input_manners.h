#pragma once
// The keyboard, pointer and wheel manners of a desktop program, for every
// window of the application: a focused push button presses on Enter as it
// does on Space; a press outside an open popup (a menu, a picker, a
// suggestion list) closes it and goes on to what it was aimed at, on every
// platform (Qt does so only where the window system grants popups their
// grab); and a wheel turned over a drop-down, a spin box or a slider that
// does not have the focus scrolls whatever holds it instead of changing the
// value (with the focus, the wheel changes it as Qt does).

class QWidget;

namespace quorrel::ui {

// Set to true on an open popup while a press only closes it: the popup's
// owner sets it from an event filter on the popup, for the press on the
// popup's own button (a menu button toggles its menu).
inline constexpr const char* kPressOnlyCloses = "pressOnlyCloses";

// Installs the manners once for the application; later calls do nothing.
void installInputManners();

// Whether `w` is a control whose value a wheel turn would change.
bool isWheelValueControl(const QWidget* w);

}  // namespace quorrel::ui
