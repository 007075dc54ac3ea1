// What a run folder of the trash records of the lines its run removed from
// the areas file, so that an undo can put each back where it stood: the
// areas file, and each line with the line before it and the files of its
// base that were there, every byte as it was.
#ifndef ZELVANE_AREAS_TRASH_RECORD_H_
#define ZELVANE_AREAS_TRASH_RECORD_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

struct RemovedLine {
  // The line before it, with its line end; empty when it was the first.
  std::string before;
  // The line, with its line end (none when it was the last and had none).
  std::string line;
  // The OS paths of the files of its base that were there, absolute.
  std::vector<std::string> files;
};

struct TrashRecord {
  // The areas file's OS path, absolute.
  std::string areas;
  std::vector<RemovedLine> lines;
};

// The record as its file holds it: a first line that names the format, then
// entries, each a line of a word and byte counts and then that many bytes
// and a LF, so that any byte of a line is kept.
std::string TrashRecordText(const TrashRecord& record);
// False when `text` is no whole record.
bool ParseTrashRecord(std::string_view text, TrashRecord* record);

// The line without its line end.
std::string_view WithoutLineEnd(std::string_view line);
// The areas file's bytes with `lines` back, each after the line that stood
// before it where that line still stands (the first one from the last line
// put back on), at the start (after a byte-order mark) when it was the first,
// else at the end; a line that comes to stand before another gets the file's
// line end when it has none. Every other byte stays. A line whose neighbour
// is one of the `left` (removed with it, staying out for now) goes where
// that one would, so that it stands before it once a later undo puts it back.
std::string WithLinesBack(std::string_view bytes, const std::vector<const RemovedLine*>& lines,
                          const std::vector<const RemovedLine*>& left = {});

}  // namespace zelvane

#endif  // ZELVANE_AREAS_TRASH_RECORD_H_
