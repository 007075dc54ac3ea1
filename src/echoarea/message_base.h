// The message base an area line names: the base path plus one of six
// extensions gives each of its files.
#ifndef ZELVANE_ECHOAREA_MESSAGE_BASE_H_
#define ZELVANE_ECHOAREA_MESSAGE_BASE_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/file_id.h"

namespace zelvane {

class Files;

// In the order in which a base's files are erased.
extern const char* const BaseExtensions[6];

// One file of a base: base + "." + ext.
std::string BaseFile(const std::string& base, const char* ext);

// Erases base + "." + each extension in turn, ignoring every failure (a
// missing file, a read-only one, a folder). `beforeEach`, when given, runs
// before each of the six. An empty base names no base, and nothing is erased.
// A name that reaches one of the `spared` files is passed over.
void EraseBase(Files& files, const std::string& base,
               const std::function<void()>& beforeEach = nullptr,
               const std::vector<FileId>& spared = {});

}  // namespace zelvane

#endif  // ZELVANE_ECHOAREA_MESSAGE_BASE_H_
