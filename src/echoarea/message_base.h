// The message base an area line names, and which names of a folder are files
// of a base: the one place that knows the format of the node's bases.
#ifndef ZELVANE_ECHOAREA_MESSAGE_BASE_H_
#define ZELVANE_ECHOAREA_MESSAGE_BASE_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/upper.h"

namespace zelvane {

// A base is a path (an area line's path field, or a name in a folder less
// its extension) and one file for each extension.
class MessageBase {
 public:
  // The extensions, without their point, in the order in which a base's
  // files are erased, listed and searched for.
  static const std::vector<const char*>& Extensions();
  // One file of a base: base + "." + ext.
  static std::string File(std::string_view base, std::string_view ext);
  // The same into *name, whose storage a loop over the files keeps.
  static void AssignFile(std::string_view base, std::string_view ext, std::string* name);
  // Every file of a base, in the order of Extensions.
  static std::vector<std::string> FilesOf(std::string_view base);

  // Whether the entry's extension (after its last point) is ext, ignoring
  // ASCII case, its end tested first.
  static bool HasExtension(std::string_view entry, std::string_view ext);
  // Whether the entry is a file of a base: its extension is one of Extensions.
  static bool IsBaseFile(std::string_view entry);
  // The base an entry names: its name before its last point (ru.linux.sqd is
  // ru.linux; on DOS the first point was the last), the whole name when it
  // has no point.
  static std::string_view Stem(std::string_view entry);
};

// Inline: the purge's searches test every name of the Echo folder.
inline bool MessageBase::HasExtension(std::string_view entry, std::string_view ext) {
  // ext holds no point, so the point before it is the entry's last.
  return entry.size() > ext.size() && entry[entry.size() - ext.size() - 1] == '.' &&
         ext.find('.') == std::string_view::npos &&
         SameIgnoringAsciiCase(entry.substr(entry.size() - ext.size()), ext);
}

inline std::string_view MessageBase::Stem(std::string_view entry) {
  return entry.substr(0, entry.rfind('.'));
}

}  // namespace zelvane

#endif  // ZELVANE_ECHOAREA_MESSAGE_BASE_H_
