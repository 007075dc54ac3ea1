/*
 * Resolves the name to its device and inode through Files and searches the list for that pair; an
 * empty list costs no lookup.
 */
#include "platform/file_id.h"

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace zelvane {

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path) {
  FileId id;
  if (ids.empty() || !files.Identify(dos_path, Links::kKeep, &id)) return false;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace zelvane
