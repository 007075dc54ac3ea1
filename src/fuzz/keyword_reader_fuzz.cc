// libFuzzer entry for the keyword reader target; the body is in fuzz_targets.cc.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zelvane::FuzzKeywordReader(data, size);
}
