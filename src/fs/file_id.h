// Which file a name reaches, by device and inode: two names that reach one
// file (through a link, or a second spelling) are told apart from two files.
#ifndef ZELVANE_FS_FILE_ID_H_
#define ZELVANE_FS_FILE_ID_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvane {

class Files;

struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
  bool operator<(const FileId& o) const {
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

enum class Links { kFollow, kKeep };

// The one rule for the files a run must keep: whether the name, or what it
// leads to, is one of these files. Erasing a link to one would lose the name
// the run knows it by. *there, when given, tells whether the name reaches
// anything at all (one lookup for both).
bool IsAmong(const std::vector<FileId>& ids, const Files& files, std::string_view dos_path,
             bool* there = nullptr);

}  // namespace zelvane

#endif  // ZELVANE_FS_FILE_ID_H_
