// The Echo folder as one listing found it, for all six searches: what a
// search for *.ext yields, and the files of a base by the names it holds.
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
  // The entries whose extension (after their last point) is ext, one of
  // MessageBase::Extensions, letter case aside, in name order; valid until
  // the next List. A name with a separator is passed over: it cannot be a
  // DOS file name, and its base would send the erase into a subfolder. Nor
  // is an entry taken away since the listing (Gone) yielded.
  struct Entry {
    std::string_view name;
    uint32_t index;  // for FilesOf and Gone
  };
  std::vector<Entry> Yielded(std::string_view ext) const;
  // The base of the entry `entry` (its stem: its name before its last
  // point, as listed) as the folder holds it, each name as folder + "\" +
  // name into *paths: for each of MessageBase::Extensions in turn, the entry
  // equal to stem.EXT ignoring ASCII case, if any; that very name where it is
  // listed, else the first such entry in the folder's order. Entries gone are
  // passed over; *entries gets each path's entry, for Gone.
  void FilesOf(uint32_t entry, std::string_view folder, std::vector<std::string>* paths,
               std::vector<uint32_t>* entries);
  // The entry is done with: this run took it away (or will leave it as it
  // is), and the later searches, which this listing serves too, do not
  // yield it again, nor FilesOf give it.
  void Gone(uint32_t entry) { gone_[entry] = true; }

 private:
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  // The kind of an entry that is no base's file (or holds a separator).
  static constexpr uint8_t kNoKind = UINT8_MAX;
  // A base's entries: its stem's hash ignoring ASCII case, and the first
  // and the last of them in the folder's order (the others between through
  // next_).
  struct Base {
    uint32_t hash = 0;
    uint32_t first = kNoEntry;
    uint32_t last = kNoEntry;
  };
  // Marks a link of next_ from a base's last entry back to its first.
  static constexpr uint32_t kBackToFirst = 0x80000000u;
  void IndexBases();
  // The slot of the base `stem` (ignoring ASCII case): its own, or the free
  // one where it would go.
  Base* Slot(std::string_view stem, uint32_t hash);
  void Grow();

  NameList names_;
  // For each entry: which of MessageBase::Extensions its extension is
  // (ignoring ASCII case), else kNoKind; and whether this run took it away.
  std::vector<uint8_t> kinds_;
  std::vector<bool> gone_;
  // Made when a base is first asked for: the bases by stem (open
  // addressing), and for each entry the next entry of its base, the last
  // leading back to the first (kBackToFirst): from any of its entries a
  // base's others are found with no look-up at all.
  std::vector<Base> bases_;
  size_t base_count_ = 0;
  std::vector<uint32_t> next_;
  // FilesOf's own, kept from one base to the next.
  std::vector<uint32_t> pick_;
  std::vector<bool> crowded_;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_ECHO_LISTING_H_
