// The message base an area line names: the base path plus one of six
// extensions gives each of its files.
#ifndef ZELVANE_ECHOAREA_MESSAGE_BASE_H_
#define ZELVANE_ECHOAREA_MESSAGE_BASE_H_

#include <string>

namespace zelvane {

// In the order in which a base's files are erased.
extern const char* const kBaseExtensions[6];

// One file of a base: base + "." + ext.
std::string BaseFile(const std::string& base, const char* ext);

}  // namespace zelvane

#endif  // ZELVANE_ECHOAREA_MESSAGE_BASE_H_
