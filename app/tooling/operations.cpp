/*
 * Finds operation kinds by key and sorts the mill kinds into the add bar's groups; the pointers it
 * gives out lead into the constant tables, so they stay valid and are not to be deleted.
 */
#include "app/tooling/operations.h"

namespace quorrel::tooling {

const MillOperationKind* findMillOperationKind(std::string_view kind) {
  for (const auto& k : millOperationKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

const LatheOperationKind* findLatheOperationKind(std::string_view kind) {
  for (const auto& k : latheOperationKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

AddBarGroup addBarGroupOf(const MillOperationKind& kind) {
  // `main` is tested first: "drill" sets both flags and still goes to Main, while "ream" sets only
  // `askTool` and goes to AskSize.
  if (kind.main) return AddBarGroup::Main;
  return kind.askTool ? AddBarGroup::AskSize : AddBarGroup::Menu;
}

std::vector<const MillOperationKind*> millKindsIn(AddBarGroup group) {
  std::vector<const MillOperationKind*> out;
  for (const auto& k : millOperationKinds) {
    if (addBarGroupOf(k) == group) out.push_back(&k);
  }
  return out;
}

}  // namespace quorrel::tooling
