// libFuzzer target for the quote-file and library-file readers: any text is
// either refused or read whole, and what is read writes back to a file that
// reads again to the same content. See model.cmake for the command that runs it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/model/ids.h"
#include "app/model/library_file.h"
#include "app/model/quote_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Key order carries no meaning in either file.
bool sameJson(const std::string& a, const std::string& b) {
  return nlohmann::json::parse(a) == nlohmann::json::parse(b);
}

void quoteFile(std::string_view text) {
  using namespace quorrel::model;
  const auto rec = readProjectFile(text, "aluminum");
  if (!rec) return;
  check(rec->project && rec->project->setups && !rec->project->setups->empty());
  IdSource ids([] { return 1LL; }, [] { return 1u; });
  const std::string saved = writeProjectFile(partsFromProjectFile(*rec, ids));
  const auto again = readProjectFile(saved, "aluminum");
  check(again.has_value());
  check(again->package.size() == rec->package.size());
  check(sameJson(writeProjectFile(partsFromProjectFile(*again, ids)), saved));
}

void libraryFile(std::string_view text) {
  using namespace quorrel::model;
  const auto lib = readLibraryFile(text);
  if (!lib) return;
  const std::string saved = writeLibraryFile(*lib);
  const auto again = readLibraryFile(saved);
  check(again.has_value());
  check(sameJson(writeLibraryFile(*again), saved));
  MemorySettings store;
  mergeLibrary(store, *lib);
  check(writeLibraryFile(makeLibraryFile(store)).size() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quoteFile(text);
  libraryFile(text);
  return 0;
}
