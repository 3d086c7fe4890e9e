/*
 * Narrows the session's single callback to two Qt signals by comparing its values with the last
 * ones sent.
 */
#include "app/frame/print_state.h"

namespace quorrel::frame {

PrintState::PrintState(PrintSession& session, QObject* parent) : QObject(parent), session_(session) {
  shown_ = session_.rendered();
  busy_ = session_.busy();
  // Subscribed after the first values are taken, so the state at construction emits nothing.
  token_ = session_.subscribe([this] { update(); });
}

PrintState::~PrintState() { session_.unsubscribe(token_); }

void PrintState::update() {
  if (session_.rendered() != shown_) {
    // Stored before the signal, so a slot that calls rendered() already gets the new page.
    shown_ = session_.rendered();
    emit renderedChanged(shown_);
  }
  if (session_.busy() != busy_) {
    busy_ = session_.busy();
    emit busyChanged(busy_);
  }
}

}  // namespace quorrel::frame
