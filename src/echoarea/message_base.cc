#include "echoarea/message_base.h"

#include "platform/files.h"

namespace zelvane {

const char* const BaseExtensions[6] = {"sqd", "sqi", "sql", "sqp", "_qd", "_qi"};

void EraseBase(Files& files, const std::string& base, const std::function<void()>& beforeEach,
               const std::vector<FileId>& spared) {
  std::string path;
  for (const char* ext : BaseExtensions) {
    if (beforeEach) beforeEach();
    if (base.empty()) continue;
    path = base;
    path += '.';
    path += ext;
    if (!IsAmong(spared, files, path)) files.Erase(path);
  }
}

}  // namespace zelvane
