// The libFuzzer entry of one target, built once per target with its name in
// ZELVANE_FUZZ_TARGET; the bodies are in fuzz_targets.cc.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "fuzz/fuzz_targets.h"

namespace {

const zelvane::FuzzTarget& Target() {
  static const zelvane::FuzzTarget* found = [] {
    for (const zelvane::FuzzTarget& target : zelvane::kFuzzTargets) {
      if (std::strcmp(target.name, ZELVANE_FUZZ_TARGET) == 0) return &target;
    }
    std::fprintf(stderr, "no fuzz target named %s\n", ZELVANE_FUZZ_TARGET);
    std::abort();
  }();
  return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    return Target().run(data, size);
  } catch (const zelvane::FuzzFailure& failure) {
    // The rule broken, then the abort that makes libFuzzer save the input.
    std::fprintf(stderr, "fuzz rule broken: %s\n", failure.what());
    std::abort();
  }
}
