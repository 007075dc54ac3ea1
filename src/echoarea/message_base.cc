/*
 * Builds a base's file names by plain joining; a dot already in base stays.
 */
#include "echoarea/message_base.h"

namespace zelvane {

const char* const kBaseExtensions[6] = {"sqd", "sqi", "sql", "sqp", "_qd", "_qi"};

std::string BaseFile(const std::string& base, const char* ext) {
  std::string path = base;
  path += '.';
  path += ext;
  return path;
}

}  // namespace zelvane
