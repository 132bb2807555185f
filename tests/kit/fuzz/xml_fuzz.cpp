/*
 * Loads the raw bytes as XML and checks that the result, IsValid and the error message agree. A
 * valid tree is walked from its root, at depth 1, against the parser's limits on attributes and
 * depth; a failed load must leave a root without a name.
 */
#include <cstddef>
#include <cstdint>

#include "kit/core/xml.h"
#include "tests/kit/fuzz/fuzz_input.h"

namespace {

void CheckTree(const DuiLib::XmlElement& e, int depth) {
  FUZZ_CHECK(!e.name.empty());
  FUZZ_CHECK(e.attributes.size() <= DuiLib::kMaxXmlAttributes);
  FUZZ_CHECK(depth <= DuiLib::kMaxXmlDepth);
  for (const DuiLib::XmlAttribute& a : e.attributes) FUZZ_CHECK(!a.name.empty());
  for (const DuiLib::XmlElement& c : e.children) CheckTree(c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DuiLib::CMarkup markup;
  const bool valid = markup.Load(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(valid == markup.IsValid());
  FUZZ_CHECK(valid == markup.GetLastErrorMessage().empty());
  if (valid) {
    CheckTree(markup.Root(), 1);
  } else {
    FUZZ_CHECK(markup.Root().name.empty());
  }
  return 0;
}
