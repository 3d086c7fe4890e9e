#pragma once
// Rows of a layout kept by key: sync() reuses the row of every key that
// stays, makes rows for new keys, drops the rows of keys that left (later,
// never inside their own signal) and puts the rows in the new order.

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "app/ui/keyed_diff.h"

namespace quorrel::ui {

template <class Id, class Row>
class KeyedList {
 public:
  using Create = std::function<Row*(const Id&)>;

  // Rows go into `layout` from position `first` on.
  KeyedList(QBoxLayout* layout, Create create, int first = 0)
      : layout_(layout), create_(std::move(create)), first_(first) {}

  // Returns the rows that were made, so the caller can fill them.
  std::vector<Row*> sync(const std::vector<Id>& ids) {
    const KeyedDiff<Id> d = keyedDiff(ids_, ids);
    for (const Id& id : d.removed) {
      auto it = rows_.find(id);
      if (it == rows_.end()) continue;
      if (Row* row = it->second) {
        // Hidden while still in its place, so a focus it holds is handed on
        // to what is drawn after it.
        row->hide();
        layout_->removeWidget(row);
        row->deleteLater();
      }
      rows_.erase(it);
    }
    std::vector<Row*> made;
    for (const Id& id : d.added) {
      Row* row = create_(id);
      rows_[id] = row;
      made.push_back(row);
    }
    for (std::size_t i = 0; i < d.order.size(); ++i) {
      Row* row = rows_[d.order[i]];
      if (!row) continue;
      const int at = first_ + static_cast<int>(i);
      QLayoutItem* item = layout_->itemAt(at);
      if (item && item->widget() == row) continue;
      layout_->removeWidget(row);
      layout_->insertWidget(at, row);
      row->show();
    }
    ids_ = d.order;
    return made;
  }

  Row* row(const Id& id) const {
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : it->second.data();
  }
  const std::vector<Id>& ids() const { return ids_; }

 private:
  QBoxLayout* layout_;
  Create create_;
  int first_;
  std::vector<Id> ids_;
  std::map<Id, QPointer<Row>> rows_;
};

}  // namespace quorrel::ui
