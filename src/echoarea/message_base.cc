#include "echoarea/message_base.h"

#include "platform/files.h"

namespace zelvane {

const char* const BaseExtensions[6] = {"sqd", "sqi", "sql", "sqp", "_qd", "_qi"};

std::string BaseFile(const std::string& base, const char* ext) {
  std::string path = base;
  path += '.';
  path += ext;
  return path;
}

void EraseBase(Files& files, const std::string& base, const std::function<void()>& beforeEach,
               const std::vector<FileId>& spared) {
  // One name, its extension replaced: one allocation for the six.
  std::string name;
  name.reserve(base.size() + 4);
  for (const char* ext : BaseExtensions) {
    if (beforeEach) beforeEach();
    if (base.empty()) continue;
    name.assign(base).append(".").append(ext);
    files.Erase(name, spared);
  }
}

}  // namespace zelvane
