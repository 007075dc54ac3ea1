// The Echo folder as one search of it found it: what a search for *.ext
// yields, and the files of a base by the names the folder holds.
#ifndef ZELVANE_PURGE_ECHO_LISTING_H_
#define ZELVANE_PURGE_ECHO_LISTING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // aside, in name order. A name with a separator is passed over: it cannot
  // be a DOS file name, and its base would send the erase into a subfolder.
  std::vector<const std::string*> Yielded(std::string_view ext) const;
  // The base `stem` (an entry's name before its first point, as listed) as
  // the folder holds it: for each of the BaseExtensions in turn, the entry
  // equal to stem.EXT ignoring ASCII case, if any; that very name where it
  // is listed, else the first such entry in the folder's order.
  std::vector<std::string> FilesOf(std::string_view stem);

 private:
  std::vector<std::string> names_;
  // names_ in their order ignoring ASCII case, ties in the folder's order:
  // made when a base is first asked for.
  std::vector<uint32_t> folded_;
};

}  // namespace zelvane

#endif  // ZELVANE_PURGE_ECHO_LISTING_H_
