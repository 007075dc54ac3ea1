#include "platform/file_id.h"

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace zelvane {

bool IdentifyFile(const Files& files, std::string_view dos_path, Links links, FileId* id) {
  return files.Identify(dos_path, links, id);
}

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path) {
  FileId id;
  if (ids.empty() || !IdentifyFile(files, dos_path, Links::kKeep, &id)) return false;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace zelvane
