// Erasing the message bases that no line of the areas file refers to.
#ifndef ZELVANE_PURGE_PURGE_H_
#define ZELVANE_PURGE_PURGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "fs/file_id.h"
#include "fs/files.h"
#include "run/run_state.h"

namespace zelvane {

// Runs after the rewrite: finds the message-base files in the Echo folder,
// erases those of every base the areas file no longer names, and reports the
// count. Leaves through EndRun on Esc and on codes 9 and 10.
void PurgeDeadBases(RunState& run);

// What the purge's walk does with each dead base it finds: erase it, or list it.
class DeadBaseAction {
 public:
  virtual ~DeadBaseAction() = default;
  // One dead base: its name, folded, and its files as the Echo folder's
  // listing holds them (the Echo folder, a backslash and the name listed),
  // one for each of MessageBase::Extensions that has one. A name that reaches one
  // of the `spared` files (the run's own) is not the base's. `entry` is the
  // walk's look of the entry that found the base, for an erase right after
  // it to take as its own (Files::EraseTelling). (*gone)[i], false on the
  // way in, is made true for each of the files that this took away, or is
  // done with (left as it is, once for all): a later search does not yield
  // it again.
  virtual void Take(const std::string& name, const std::vector<std::string>& files,
                    const std::vector<FileId>& spared, FileLook* entry,
                    std::vector<bool>* gone) = 0;
  // The folder is there but a search could not read it (Files::error tells
  // why); true goes on with the next extension, false ends the walk.
  virtual bool Unreadable(const std::string& echo) = 0;
  // Whether the first search's listing, made before any entry is judged,
  // succeeded: false ends the walk there. A command that must fail on a folder
  // it cannot list at all learns it from this listing, not one of its own.
  virtual bool FirstListing(bool /*listed*/) { return true; }
  // Whether the action met a failure that ends the walk before the next entry.
  virtual bool Stopped() const { return false; }
};

// The purge's walk: every message-base file of the Echo folder, extension by
// extension in search order, judged against the areas file as it stands then;
// each dead base goes to `action`. The Echo folder is held (Files::HoldFolder)
// while it runs. Ends the run on Esc and on codes 9 and 10.
void WalkDeadBases(RunState& run, DeadBaseAction& action);

// The base the entry names (MessageBase::Stem), folded to upper case.
std::string BaseName(std::string_view entry, const Folding& folding = Cp866Folding());

}  // namespace zelvane

#endif  // ZELVANE_PURGE_PURGE_H_
