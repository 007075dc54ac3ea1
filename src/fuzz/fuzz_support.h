// What the fuzz targets share: the checks that throw FuzzFailure, bytes shown
// in a failure's text, the text-line rules as a plain model, and scratch
// files made once for the whole process.
#ifndef ZELVANE_FUZZ_FUZZ_SUPPORT_H_
#define ZELVANE_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/quiet_console.h"
#include "fs/files.h"
#include "fs/text_lines.h"
#include "fs/text_reader.h"
#include "fuzz/fuzz_targets.h"

namespace zelvane {

inline void Require(bool holds, const char* rule) {
  if (!holds) throw FuzzFailure(rule);
}

// For a rule whose text tells the input's bytes: `rule` builds that text, and
// only once the check has failed. The checks pass millions of times a run.
template <typename Rule>
void Require(bool holds, const Rule& rule) {
  if (!holds) throw FuzzFailure(rule());
}

// Bytes as a readable C string literal body, for failure messages.
std::string Quoted(std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at each `separator`: the last piece needs none.
std::vector<std::string_view> Pieces(std::string_view bytes, char separator);

struct Lines {
  std::vector<std::string_view> text;  // in the bytes given
  LineEnd first_end = LineEnd::kCrLf;  // what a reader reports before any line end
};

// Text lines as every reader of the program sees them: a byte-order mark at
// the start goes; a character 26 ends the text where it is told to; CR, CR LF
// and a lone LF end a line; a last line needs no line end.
Lines ExpectedLines(std::string_view bytes, Character26 character26);

// A console with no screen behind it that keeps the text colour set last:
// building a cell screen for each input would cost more than what is tested.
class ColourConsole : public QuietConsole {
 public:
  void SetTextColor(uint8_t color) override { color_ = color; }
  uint8_t text_color() const { return color_; }

 private:
  uint8_t color_ = kLightGrey;
};

// One folder for the whole process, on a memory file system where there is
// one: a fuzzer runs millions of inputs, and a folder or a disk file per input
// would cost more than the reading it tests. Removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // An OS path inside the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Makes the file hold `bytes`. The first time it is created; after that it
  // is rewritten in place through the descriptor kept open, two system calls:
  // for a file that only the target writes.
  void Put(const std::string& name, std::string_view bytes);
  // The same, the file created anew whatever stands at the name: for a file
  // the program may have replaced or erased.
  void PutAnew(const std::string& name, std::string_view bytes);
  // The file's bytes; empty when there is none.
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const;
  void Remove(const std::string& name) const;
  // Creates an empty file at the name, holding nothing open: for files of
  // many names, which the program may erase. False when it cannot.
  bool Touch(const std::string& name) const;
  void MakeFolder(const std::string& name) const;

 private:
  std::string path_;
  std::map<std::string, int> held_;  // descriptors of the files Put made
};

}  // namespace zelvane

#endif  // ZELVANE_FUZZ_FUZZ_SUPPORT_H_
