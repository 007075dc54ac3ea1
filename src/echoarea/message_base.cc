/*
 * Builds the file names of a message base and recognises them in a folder's listing, both from one
 * list of extensions, so that each name FilesOf gives is one IsBaseFile accepts.
 */
#include "echoarea/message_base.h"

#include <algorithm>

namespace zelvane {

const std::vector<const char*>& MessageBase::Extensions() {
  static const std::vector<const char*> kBaseExtensions = {"sqd", "sqi", "sql",
                                                           "sqp", "_qd", "_qi"};
  return kBaseExtensions;
}

std::string MessageBase::File(std::string_view base, std::string_view ext) {
  std::string name;
  AssignFile(base, ext, &name);
  return name;
}

// ext must not view into *name, which is overwritten with base before ext is read.
void MessageBase::AssignFile(std::string_view base, std::string_view ext, std::string* name) {
  name->assign(base).append(".").append(ext);
}

std::vector<std::string> MessageBase::FilesOf(std::string_view base) {
  std::vector<std::string> names;
  for (const char* ext : Extensions()) names.push_back(File(base, ext));
  return names;
}

bool MessageBase::IsBaseFile(std::string_view entry) {
  return std::any_of(Extensions().begin(), Extensions().end(),
                     [entry](const char* ext) { return HasExtension(entry, ext); });
}

}  // namespace zelvane
