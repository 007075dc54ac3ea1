// The Echo folder as one search of it found it: what a search for *.ext
// yields, and the files of a base by the names the folder holds.
#ifndef ZELVANE_PURGE_ECHO_LISTING_H_
#define ZELVANE_PURGE_ECHO_LISTING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/name_list.h"

namespace zelvane {

class Files;

class EchoListing {
 public:
  // Lists the folder `echo` (a DOS path); false when there is no such folder
  // or it cannot be read (Files::unreadable tells which). An empty echo names
  // no folder: on DOS the root of the current drive, here the whole file
  // system's, neither of which holds the node's bases.
  bool List(Files& files, const std::string& echo);
  // The entries whose extension (after their last point) is ext, letter case
  // aside, in name order; valid until the next List. A name with a separator
  // is passed over: it cannot be a DOS file name, and its base would send the
  // erase into a subfolder.
  // An entry taken away since the listing (Gone) is not yielded.
  std::vector<std::string_view> Yielded(std::string_view ext) const;
  // The base `stem` (an entry's name before its last point, as listed) as
  // the folder holds it, each name as folder + "\" + name into *paths: for
  // each of MessageBase::Extensions in turn, the entry equal to stem.EXT ignoring
  // ASCII case, if any; that very name where it is listed, else the first
  // such entry in the folder's order.
  // Entries gone are passed over; *entries gets each path's entry, for Gone.
  void FilesOf(std::string_view stem, std::string_view folder, std::vector<std::string>* paths,
               std::vector<uint32_t>* entries);
  // The entry is no longer in the folder: this run took it away. A later
  // search that reuses this listing, the folder having gained no name since,
  // yields the folder as it stands then.
  void Gone(uint32_t entry) { gone_[entry] = true; }

 private:
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  void IndexIgnoringCase();
  // The slot of the entries equal to `name` ignoring ASCII case: it holds the
  // first of them in the folder's order, or kNoEntry.
  uint32_t* Slot(std::string_view name, uint32_t hash);

  NameList names_;
  std::vector<bool> gone_;
  // Made when a base is first asked for: a table of the entries by their
  // names ignoring ASCII case (open addressing), and for each entry the next
  // one equal to it so, in the folder's order, and its name's hash, which
  // tells most names apart without comparing them.
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> next_;
  std::vector<uint32_t> hashes_;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_ECHO_LISTING_H_
