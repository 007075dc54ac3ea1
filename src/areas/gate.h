// The one way a run changes the node's files: every erase of a base file and
// every replace of the areas file goes through here, with the rules that keep
// a live node safe. The lock is held; the run's own files are never erased;
// a base that any line left in the areas file still names is kept. (The
// backup is whole and on disk before anything here runs: the backup step
// syncs and renames it before it returns.)
#ifndef ZELVANE_AREAS_GATE_H_
#define ZELVANE_AREAS_GATE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_id.h"
#include "fs/files.h"
#include "run/run_state.h"

namespace zelvane {

class TempFile;

// Takes the run's lock on the areas file unless it holds it already. A run
// that cannot get it within the wait reports that the file is in use and
// ends, having changed nothing. A file system that refuses locks gets a
// warning, once, and the run goes on without one; a folder of the file that
// is not there ends the run as the areas file not found, and any other
// failure ends it as a failed lock.
void LockAreasOrEnd(RunState& run);
// The same for a run whose operator has work to lose: it waits as long as
// another run holds the lock, saying so, until the lock comes free (true)
// or Esc gives up (false, nothing changed). Every other way as LockAreasOrEnd.
bool LockAreasOrWait(RunState& run);
// Gives the lock back: the list screen holds it only while it changes files.
void UnlockAreas(RunState& run);

// Whether zelvane.ctl names a Trash folder: every erase below then moves the
// file into the run's own folder there, below its whole path, and never
// replaces a file; a file that cannot be moved stays, said as "cannot move
// FILE to the trash: reason" (a pipe across file systems as "FILE is not a
// regular file; it stays").
bool TrashNamed(const RunState& run);
// Whether a name in the trash is one its runs give their folders: the UTC
// date and time and the process id, "20261224T153000Z-12345", and "-2" and
// on for another run of the process in the same second.
bool IsTrashRunName(std::string_view name);
// Erases one file, unless it (or what it leads to) is one of the `spared`,
// the run's own files as a walk found them once (RunFileIds), or the run
// holds no lock; false when nothing was erased.
bool EraseThroughGate(RunState& run, const std::string& name, const std::vector<FileId>& spared);
// EraseThroughGate where no trash is named, telling what came of it
// (Files::EraseTelling; kFailed too while the run may change nothing): the
// one lookup of the name both spares the run's own files and finds the path
// that goes, into *os_path on kErased. A `look` the walk made of this very
// name just now is that lookup (Files::EraseTelling).
Files::Erased EraseTellingThroughGate(RunState& run, const std::string& name,
                                      const std::vector<FileId>& spared, std::string* os_path,
                                      FileLook* look = nullptr);
// Erases each of `files`, as EraseThroughGate does, and goes on past a
// failure, saying each file that is there still (SayEraseFailed): for the
// files of a base by the names a listing of their folder holds, in a walk
// that found the run's own files (RunFileIds) once, as `spared`, and judges
// every entry by them. Returns how many were erased (or moved to the trash).
// Without a trash, the walk's `look` of one of them is that one's lookup.
// With `gone` (as many as `files`), each one erased is marked true there.
size_t EraseFilesThroughGate(RunState& run, const std::vector<std::string>& files,
                             const std::vector<FileId>& spared, FileLook* look = nullptr,
                             std::vector<bool>* gone = nullptr);
// The screen's line for a file whose erase just failed, once it is known to
// be there still: "Cannot erase FILE: reason". A move to the trash has said
// its own; a file gone, a folder or one of the `spared` is not said.
void SayEraseFailed(RunState& run, const std::string& name, const std::vector<FileId>& spared = {});
// Where the file found on disk at `found` went in the run's folder of the
// trash, once moved there.
std::string TrashPathOf(const RunState& run, const std::string& found);
// Puts the temporary file in place of the areas file, under the lock.
bool ReplaceThroughGate(RunState& run, TempFile& tmp, const std::string& path);

// The names a run folder of the trash holds beside the files moved there:
// the record of the lines a run removed, and the mark of a run undone.
extern const char* const kTrashRecordName;
extern const char* const kTrashUndoneName;
// Writes `bytes` whole and synced as the file `name` of the run's folder of
// the trash, made now when the run has none yet: the record of a change,
// written before the change it records. False, with the reason in *reason,
// when it could not be; then nothing of it is left.
bool RecordInTrash(RunState& run, const std::string& name, std::string_view bytes, int* reason);
// Moves a file of a run folder of the trash (`from`, an OS path) back to
// `to`, the OS path it had, never over a name that stands there; under the
// lock, the backup synced first. False, with files.error(), when it stays.
bool RestoreThroughGate(RunState& run, const std::string& from, const std::string& to);
// Marks the run folder at `folder` (an OS path) undone.
bool MarkUndoneThroughGate(RunState& run, const std::string& folder);

// A line that stays in the areas file and names a base, whatever its first
// word: its second word and its path field, the third.
struct KeptArea {
  std::string tag;
  std::string path;
};
// The line as a KeptArea; false when it has no third word.
bool KeptAreaOf(std::string_view line, KeptArea* area);
// Why the files of a kept line's base cannot be looked up, for the first one
// that cannot ("cannot look up PATH of TAG: reason"): any of them may be a
// deleted area's file. Empty when every one could be.
std::string KeptLookUpFailure(const RunState& run, const std::vector<KeptArea>& kept);

// What becomes of each file of the deleted areas' bases: its name as the
// program forms it, and its path as found on disk before the erase. And,
// before the first of them, that the new areas file is in place.
struct BaseFileReport {
  std::function<void()> replaced;
  std::function<void(const std::string& name, const std::string& found)> erased;
  std::function<void(const std::string& name, const std::string& found)> failed;
  // A file kept because a look-up could not answer: its own, or a kept line's.
  std::function<void()> unknown;
};

// The base paths of the deleted areas, once each, in the order deleted.
std::vector<std::string> DeletedBases(const RunState& run);
// Erases the files of `bases` that are there, but for those a kept line's
// base also reaches (said as "kept FILE: still used by TAG"), all of them
// when a kept line's base cannot be looked up ("kept FILE: cannot look up
// PATH of TAG: reason"), one that cannot be looked up itself ("kept FILE:
// cannot look up FILE: reason"), and the run's own. With `dry`, erases nothing,
// reports what it would erase and says "would keep" for "kept".
void EraseDeletedBases(RunState& run, const std::vector<std::string>& bases,
                       const std::vector<KeptArea>& kept, bool dry, const BaseFileReport& report);

}  // namespace zelvane

#endif  // ZELVANE_AREAS_GATE_H_
