// What tests and fuzz targets ask of the file layer beyond what the program
// asks: a text's first line end, a line copied out of a reader, the file a
// name reaches by one kind of lookup. Built on the public interface of fs/ alone.
#ifndef ZELVANE_TESTING_FILE_PROBES_H_
#define ZELVANE_TESTING_FILE_PROBES_H_

#include <string>
#include <string_view>

#include "fs/file_id.h"
#include "fs/files.h"
#include "fs/text_lines.h"
#include "fs/text_reader.h"

namespace zelvane {

// The style of the first line end a text meets: LF when it was a lone LF
// (a last line without a line end tells none).
inline LineEnd FirstLineEnd(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    bool lone_lf = false;
    const std::string_view line = TextLineAt(text, &pos, &lone_lf);
    if (start + line.size() < text.size()) return lone_lf ? LineEnd::kLf : LineEnd::kCrLf;
  }
  return LineEnd::kCrLf;
}

// TextReader::NextView, the line copied.
inline bool NextLine(TextReader& reader, std::string* line) {
  std::string_view view;
  const bool ok = reader.NextView(&view);
  line->assign(view);
  return ok;
}

// Which file the name reaches; false when nothing is there. With kFollow a
// symbolic link gives the file it names (false for one that leads nowhere);
// with kKeep the link itself, which is what an erase removes.
inline bool Identify(const Files& files, std::string_view dos_path, Links links, FileId* id) {
  FileId entry;
  FileId target;
  if (!files.Identities(dos_path, &entry, &target)) return false;
  if (links == Links::kKeep) {
    *id = entry;
    return true;
  }
  // A link that leads nowhere leaves the target as it was: no file has inode 0.
  if (target == FileId{}) return false;
  *id = target;
  return true;
}

}  // namespace zelvane

#endif  // ZELVANE_TESTING_FILE_PROBES_H_
