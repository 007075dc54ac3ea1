#include "platform/file_id.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace zelvane {

bool IdentifyFile(const Files& files, std::string_view dos_path, Links links, FileId* id) {
  if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos) return false;
  std::string path = files.MapPath(dos_path);
  struct stat st;
  int got = links == Links::kFollow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (got != 0) return false;
  id->device = static_cast<uint64_t>(st.st_dev);
  id->inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path) {
  FileId id;
  if (ids.empty() || !IdentifyFile(files, dos_path, Links::kKeep, &id)) return false;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace zelvane
