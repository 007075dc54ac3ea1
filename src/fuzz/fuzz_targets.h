// The bodies of the fuzz targets. Each takes one input, runs it through a
// reader or decoder and checks what must hold for every input; a broken rule
// throws FuzzFailure. The libFuzzer mains (*_fuzz.cc) and the regression test
// over the saved inputs in fuzz/<name>/ both call these.
#ifndef ZELVANE_FUZZ_FUZZ_TARGETS_H_
#define ZELVANE_FUZZ_FUZZ_TARGETS_H_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelvane {

struct FuzzFailure : std::logic_error {
  explicit FuzzFailure(const std::string& what) : std::logic_error(what) {}
};

// The input as zelvane.ctl, read into both settings tables.
int FuzzKeywordReader(const uint8_t* data, size_t size);
// The input as a text file, read line by line.
int FuzzTextReader(const uint8_t* data, size_t size);
// The input as one areas-file line: its tag, path, address and status.
int FuzzAreaLine(const uint8_t* data, size_t size);
// The input as terminal bytes: the first byte picks the UTF-8 mode, then each
// control byte's bits say after which of the next eight bytes the lone-Esc
// timeout strikes.
int FuzzKeyDecoder(const uint8_t* data, size_t size);

struct FuzzTarget {
  const char* name;  // also the folder of its saved inputs under fuzz/
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[4];

}  // namespace zelvane

#endif  // ZELVANE_FUZZ_FUZZ_TARGETS_H_
