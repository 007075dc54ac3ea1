/*
 * Tracks in ours_ whether the temporary file is still the run's to delete: a successful create
 * sets it, a successful rename or replace clears it, and the destructor removes the file only
 * while it is set.
 */
#include "fs/temp_file.h"

namespace zelvane {

TempFile::~TempFile() {
  if (ours_) Remove();
}

bool TempFile::Create(std::string_view model) {
  ours_ = writer_.CreateNew(files_, name_, model);
  return ours_;
}

bool TempFile::Write(std::string_view bytes) { return writer_.Write(bytes); }

bool TempFile::Close(Sync sync) { return writer_.Close(sync); }

bool TempFile::RenameOver(std::string_view to, Sync sync) {
  // A failed rename returns with ours_ still set, so the destructor removes the temporary file.
  if (!files_.Rename(name_, to, sync)) return false;
  ours_ = false;
  return true;
}

bool TempFile::ReplaceInto(std::string_view to) {
  if (!files_.Replace(name_, to)) return false;
  ours_ = false;
  return true;
}

void TempFile::Remove() {
  if (writer_.is_open()) writer_.Close();
  // Tried once: what stands at the name after a failed removal is left.
  if (ours_) files_.RemoveOwn(name_);
  ours_ = false;
}

bool RemoveLeftOver(Files& files, std::string_view name) { return files.RemoveOwn(name); }

bool SetAside(Files& files, const std::string& name, const std::string& stamp, std::string* aside) {
  if (!files.IsRegularFile(name)) return false;
  *aside = name + "." + stamp;
  // *aside is already filled in when this fails, so only a true result means the file stands
  // there.
  return files.RenameAside(name, *aside);
}

bool SyncWritten(const Files& files, std::string_view name) { return files.SyncFile(name); }

}  // namespace zelvane
