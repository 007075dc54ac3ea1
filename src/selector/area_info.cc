/*
 * Builds the text that describes the area under the cursor and puts it on the status row.
 * AreaInfoText joins the counts of the list state to the area's path and the sums BaseFilesText
 * gets from the file system, and the path takes what width the rest leaves. Nothing is kept
 * between calls, so the files are looked up anew for each text.
 */
#include "selector/area_info.h"

#include <algorithm>

#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/files.h"
#include "process/local_time.h"
#include "selector/status_row.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

constexpr const char* kGap = "  ";

// The size and newest date of the base files that exist, or that none does.
// A line without a path names no base (as on Del).
std::string BaseFilesText(const RunState& run, const std::string& path) {
  if (path.empty()) return "no base files";
  long long total = 0;
  long long newest = 0;
  bool any = false;
  for (const char* ext : MessageBase::Extensions()) {
    FileStat stat;
    if (!run.files.Stat(MessageBase::File(path, ext), &stat)) continue;
    total += stat.size;
    // The first file's date is taken as it is, since the starting 0 would win over a date before
    // 1970.
    newest = any ? std::max(newest, stat.mtime) : stat.mtime;
    any = true;
  }
  if (!any) return "no base files";
  return SizeText(total) + kGap + LocalDateTime(newest);
}

}  // namespace

std::string SizeText(long long bytes) {
  if (bytes < 10000) return std::to_string(bytes) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB"};
  long long value = bytes;
  for (const char* unit : units) {
    // Each step rounds up, so 10241 bytes are 11 KB, not 10.
    value = (value + 1023) / 1024;
    if (value < 10000) return std::to_string(value) + " " + unit;
  }
  return std::to_string(value) + " TB";
}

std::string AreaInfoText(const RunState& run, const ListState& list) {
  std::string head = std::to_string(list.cursor_index) + "/" + std::to_string(list.list_count) +
                     kGap + std::to_string(list.marked_count) + " marked";
  // The cursor counts from 1, so 0 would index before the first area.
  if (list.list_count == 0 || list.cursor_index == 0) return head;
  std::string path = AreaPath(run.area_list[list.cursor_index - 1].line);
  std::string tail = BaseFilesText(run, path);
  if (path.empty()) return head + kGap + tail;
  size_t room = static_cast<size_t>(MessageWidth(run)) - head.size() - tail.size() -
                2 * std::string(kGap).size();
  return head + kGap + ShortenPath(run.charset.ToCells(path), run.path_first_chars, room) + kGap +
         tail;
}

void ShowAreaInfo(RunState& run, const ListState& list) {
  ShowStatus(run, AreaInfoText(run, list), kLightGrey);
}

}  // namespace zelvane
