// Moves that never replace a file, for a trash that must lose nothing: the
// file is either where it was or whole at its new name, never both half.
// Every path here is an OS path (Files::MapPath gives one); the fault plan of
// `files` is asked before each step, with that path: kCreate for a folder
// made or a copy created, kRename for the move (a fault with EXDEV makes the
// move copy, as across file systems), kOpen, kWrite and kClose for the
// copy's read, writes and sync, kErase for the original's removal after a
// copy, kList for a folder listed. A failure's reason is files.error().
#ifndef ZELVANE_PLATFORM_MOVES_H_
#define ZELVANE_PLATFORM_MOVES_H_

#include <string>
#include <vector>

#include "platform/files.h"

namespace zelvane {

// Makes the folder and each missing one above it (mkdir -p), each new one
// synced into the folder that holds it.
bool MakeFolderChain(Files& files, const std::string& dir);
// Makes a folder where nothing stands yet: EEXIST when something does.
bool MakeNewFolder(Files& files, const std::string& dir);
// Removes a folder that holds nothing.
bool RemoveEmptyFolder(Files& files, const std::string& dir);
// Moves the entry (a link as a link) to `to`, where nothing may stand: a
// rename that does not replace, or a second name and then the first one
// gone; across file systems a copy created only where nothing stands, synced
// with its folder, before the original goes. On a failure the entry stays
// where it was and nothing is left at `to`.
bool MoveNoReplace(Files& files, const std::string& from, const std::string& to);
// Copies the entry to `to`, where nothing may stand, with its permission
// bits, owner (where allowed) and times; synced with its folder.
bool CopyNew(Files& files, const std::string& from, const std::string& to);
// The entries below a folder, at any depth, that are no folders (links not
// followed), in name order. False when the folder or one below it cannot be
// read; a folder that is not there holds nothing.
bool EntriesBelow(Files& files, const std::string& dir, std::vector<std::string>* paths);
// The entry's absolute path: the real path of its folder and its own name,
// the name itself not followed when it is a link.
std::string AbsoluteEntryPath(const std::string& path);

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_MOVES_H_
