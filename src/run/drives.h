// The Drives setting: DOS drive letters and the folders that stand for them.
#ifndef ZELVANE_RUN_DRIVES_H_
#define ZELVANE_RUN_DRIVES_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

struct DriveFolder {
  char letter;
  std::string folder;
};

// Blank-separated pairs such as "C=/srv/fido/c d=fido". False, with the
// offending pair in *bad, for anything but a letter, "=" and a folder, and
// for a letter given before (in either case), which then goes to *twice in
// capitals when `twice` is given.
bool ReadDrives(std::string_view value, std::vector<DriveFolder>* drives, std::string* bad,
                char* twice = nullptr);

}  // namespace zelvane

#endif  // ZELVANE_RUN_DRIVES_H_
