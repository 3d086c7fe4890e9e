#pragma once
// The quote fields carry their gap key as a widget property, so the needs
// bar, the Enter key and the steps bar can bring any of them into view and
// focus without knowing the panel that holds it.

#include "app/quote/checks.h"

class QWidget;

namespace quorrel::store {
class StoreHub;
}

namespace quorrel::frame {

inline constexpr const char* kGapProperty = "quoteGap";

// Marks a field with its gap key.
void markGap(QWidget* field, quote::GapKey key);
// The gap key of a field, if it has one.
std::optional<quote::GapKey> gapOf(const QWidget* field);
// The visible field marked with the key under `root`, else a hidden one, else null.
QWidget* findGapField(QWidget* root, quote::GapKey key);

// Shows the Quote tab and gives the field of the key in the window of
// `anyWidget` the keys at once, its text selected, and scrolls it into view.
// A key with no field does nothing after the tab switch.
void focusQuoteGap(QWidget* anyWidget, store::StoreHub& hub, quote::GapKey key);

}  // namespace quorrel::frame
