/*
 * Trims the name first and folds its case after, giving one comparison key.
 */
#include "app/model/names.h"

#include "app/base/text.h"

namespace quorrel::model {

std::string nameKey(std::string_view name) { return base::foldCaseUtf8(trimText(name)); }

}  // namespace quorrel::model
