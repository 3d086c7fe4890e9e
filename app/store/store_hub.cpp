/*
 * Passes each store notice on as a Qt signal for as long as the hub lives.
 */
#include "app/store/store_hub.h"

namespace quorrel::store {

StoreHub::StoreHub(ProjectStore& store, const tooling::MaterialTable& materials, QObject* parent)
    : QObject(parent), store_(store), timings_(materials), before_(store.state()) {
  token_ = store_.subscribe([this](const State&, const State& before) {
    // Saved ahead of the signal, so a slot that calls before() gets this change's earlier state.
    before_ = before;
    emit changed();
  });
}

StoreHub::~StoreHub() { store_.unsubscribe(token_); }

}  // namespace quorrel::store
