// Moves that never replace a file, for a trash that must lose nothing: the
// file is either where it was or whole at its new name, never both half.
// Every path here is an OS path (Files::MapPath gives one); the fault plan of
// `files` is asked before each step, with that path: kCreate for a folder
// made or a copy created, kOpen for a folder opened and for the copy's read,
// kRename for the move (a fault with EXDEV makes the move copy, as across
// file systems), kWrite and kClose for the copy's writes and its and its
// folder's syncs, kErase for the original's removal after a copy, kList for
// a folder listed and kListEntry for each of its entries. Every system call
// of theirs is a step of Files. A failure's reason is files.error().
//
// Below a held folder nothing goes through a path: each folder on the way is
// opened from the one above it, never through a link, so that a link planted
// in the trash cannot send a file elsewhere. Every folder made is 0700: the
// trash is its user's alone.
#ifndef ZELVANE_FS_MOVES_H_
#define ZELVANE_FS_MOVES_H_

#include <string>
#include <vector>

#include "fs/files.h"
#include "fs/folder_handle.h"

namespace zelvane {

// Makes the folder and each missing one above it (mkdir -p), each new one
// synced into the folder that holds it.
bool MakeFolderChain(Files& files, const std::string& dir);
// Makes a folder where nothing stands yet: EEXIST when something does.
bool MakeNewFolder(Files& files, const std::string& dir);
// Opens the folder and holds it. Links on its path are followed, once: the
// trash may be named by one.
bool HoldFolderAt(Files& files, const std::string& dir, FolderHandle* held);
// Makes a folder directly in `in` where nothing stands yet (EEXIST when
// something does), and holds it; what then stands there in its place, a
// link or a file, fails with ENOTDIR.
bool MakeHeldFolder(Files& files, const FolderHandle& in, const std::string& name,
                    FolderHandle* made);
// Removes a folder directly in `in` that holds nothing.
bool RemoveEmptyFolder(Files& files, const FolderHandle& in, const std::string& name);

enum class MoveResult {
  kMoved,
  kFailed,
  // Across file systems, a pipe, a device or a socket: a copy would keep
  // nothing of it, so it stays (error() is EXDEV).
  kNotRegular,
};

// Moves the entry (a link as a link) to `below`, a relative path below the
// held folder `top`, where nothing may stand: a rename that does not
// replace, or a second name and then the first one gone; across file
// systems a copy created only where nothing stands, synced with its folder,
// before the original goes. The folders on the way are made where missing;
// a link or anything but a folder where one is expected fails the move with
// ENOTDIR. On a failure the entry stays where it was and nothing is left at
// the new name.
MoveResult MoveNoReplaceBelow(Files& files, const std::string& from, const FolderHandle& top,
                              const std::string& below);
// Copies the entry to `name` directly in `in`, where nothing may stand, with
// its permission bits, owner (where allowed) and times; synced with its folder.
bool CopyNewInto(Files& files, const std::string& from, const FolderHandle& in,
                 const std::string& name);
// The entries below a folder, at any depth, that are no folders (links not
// followed, the folder's own name included), in name order. False when the
// folder or one below it cannot be read; a folder that is not there holds
// nothing.
bool EntriesBelow(Files& files, const std::string& dir, std::vector<std::string>* paths);
// The entry's absolute path: the real path of its folder and its own name,
// the name itself not followed when it is a link.
std::string AbsoluteEntryPath(const std::string& path);

}  // namespace zelvane

#endif  // ZELVANE_FS_MOVES_H_
