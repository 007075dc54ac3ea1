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

// The first line as the Drives setting, each further line a DOS path mapped
// through those drives.
int FuzzDrives(const uint8_t* data, size_t size);
// The first line as the text typed, the others as the area lines of the list.
int FuzzQuickFind(const uint8_t* data, size_t size);
// The input up to its first NUL as an areas file, each NUL-separated piece
// after it a base looked up in that file's path index.
int FuzzPathIndex(const uint8_t* data, size_t size);
// Each line a command-line parameter, run on a node made once.
int FuzzCommandLine(const uint8_t* data, size_t size);
// The input as the areas file of a node: backed up, loaded, its areas
// deleted as the first byte's bits say, and rewritten; files made for the
// deleted areas' bases are erased but for those a line left names.
int FuzzRewrite(const uint8_t* data, size_t size);

// The first byte picks the files' set (none, CP866, KOI8-R, CP1251, UTF-8)
// for each of these. The first line as a bulk-mark pattern typed, the others
// as area lines it may mark.
int FuzzBulkMarks(const uint8_t* data, size_t size);
// The input up to its first NUL as an areas file, each NUL-separated piece
// after it an entry of the Echo folder: its base and whether a line holds it.
int FuzzPurgeNames(const uint8_t* data, size_t size);
// The input as text of the files' set, shown as cells and typed back.
int FuzzCharsetRoundTrip(const uint8_t* data, size_t size);
// The input as the files of a base and the faults of the file layer: each
// moved to the trash through the gate, or left as it was.
int FuzzTrashMoves(const uint8_t* data, size_t size);
// The input as keys typed on the list screen of a debug run: nothing on
// disk may change.
int FuzzDebugScreen(const uint8_t* data, size_t size);

struct FuzzTarget {
  const char* name;  // also the folder of its saved inputs under fuzz/
  int (*run)(const uint8_t* data, size_t size);
};

constexpr size_t kFuzzTargetCount = 14;
extern const FuzzTarget kFuzzTargets[kFuzzTargetCount];

}  // namespace zelvane

#endif  // ZELVANE_FUZZ_FUZZ_TARGETS_H_
