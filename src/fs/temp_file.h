// The life of a file a run writes under a name of its own before it takes
// its place (the new backup, the rewrite's temporary file): made where
// nothing stands, written, synced, then renamed into place or removed. One
// still the run's when it goes out of scope is removed, so that every way
// out of a run, a RunExit from a fatal path included, takes it back; one a
// failed replace leaves for the operator is kept on purpose (Keep).
#ifndef ZELVANE_FS_TEMP_FILE_H_
#define ZELVANE_FS_TEMP_FILE_H_

#include <string>
#include <string_view>

#include "fs/files.h"
#include "fs/text_writer.h"

namespace zelvane {

class TempFile {
 public:
  TempFile(Files& files, std::string name) : files_(files), name_(std::move(name)) {}
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& name() const { return name_; }
  // Whether this run made the file and it stands at its name still, for the
  // run to remove.
  bool ours() const { return ours_; }

  // Creates it where nothing stands (whatever does is not ours), readable by
  // this process alone until it has the permission bits, owner and group of
  // `model`. After a Remove it may be made again.
  bool Create(std::string_view model);
  bool Write(std::string_view bytes);
  // Completes it: flushes, syncs and closes. With Sync::kLater the sync is
  // left to SyncWritten, before the file is relied on.
  bool Close(Sync sync = Sync::kNow);
  // Renames it over `to` as it is, mode and owner included; then it is
  // `to`, no longer the run's to remove.
  bool RenameOver(std::string_view to, Sync sync = Sync::kNow);
  // Puts it in place of `to` as Files::Replace does (a link at `to` stays,
  // the old file's mode and owner are taken).
  bool ReplaceInto(std::string_view to);
  // Closes it (when open) and removes it, when it is the run's.
  void Remove();
  // Leaves it where it stands for good.
  void Keep() { ours_ = false; }

 private:
  Files& files_;
  const std::string name_;
  TextWriter writer_;
  bool ours_ = false;
};

// Removes what stands at a name of the run's own that no TempFile of this
// run made: the part of a file that a run that died was writing.
bool RemoveLeftOver(Files& files, std::string_view name);
// Moves a regular file at `name`, which an earlier run left on purpose, to
// `name` + "." + `stamp`, never over anything; true, with the new name in
// *aside, when it moved. Anything but a regular file stays.
bool SetAside(Files& files, const std::string& name, const std::string& stamp, std::string* aside);
// Makes a file that was closed and renamed with Sync::kLater last, its name
// in its folder too; false, with the reason, when that failed.
bool SyncWritten(const Files& files, std::string_view name);

}  // namespace zelvane

#endif  // ZELVANE_FS_TEMP_FILE_H_
