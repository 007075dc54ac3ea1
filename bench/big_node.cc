/*
 * Builds a made-up Squish node on disk and tells afterwards whether a purge left its echo folder
 * as it should be. The constructor writes the areas file and the configuration and settles the
 * list of live names; PutDeadBases then adds the files to be purged, and can be called again
 * before another round. EchoFolderProblem holds the folder against the live list, so it suits a
 * node made with its live files.
 */
#include "big_node.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "echoarea/message_base.h"

namespace zelvane {
namespace {

std::string Numbered(const char* prefix, int i) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%04d", prefix, i);
  return name;
}

// Sorted, since readdir promises no order and the comparison in EchoFolderProblem needs one. A
// folder that cannot be opened reads as empty.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What precedes the areas in a real configuration: comments and other keywords,
// all read by every purge pass.
const char* const kPreamble[] = {
    "; Squish configuration of node 2:5020/1234", "Address 2:5020/1234",
    "Origin Node of the invented sysop",          "Compress /etc/ftn/compress.cfg",
    "NetArea NETMAIL /var/spool/ftn/netmail -$",  "BadArea BAD_MSGS /var/spool/ftn/bad -$",
    "DupeArea DUPES /var/spool/ftn/dupes -$",     "; echomail areas follow",
};

}  // namespace

BigNode::BigNode(bool with_bases, NodeShape shape) : shape_(shape) {
  const std::string echo_os = node_.dir / "msgbase/echo";
  MakeDir(echo_os);
  echo_ = echo_os;
  static const char* const kGroups[] = {"RU.",  "SU.",  "FIDO.",      "N5020.",
                                        "R50.", "XSU.", "XSU.LOCAL.", "OS2."};
  std::vector<std::string> lines;
  for (int i = 1; i <= shape_.areas; ++i) {
    std::string base = Numbered("area", i);
    std::string tag = std::string(kGroups[(i * 5) % 8]) + "TOPIC" + std::to_string(i * 7);
    lines.push_back("EchoArea " + tag + " " + echo_os + "/" + base + " -$ -p2:5020/" +
                    std::to_string(1000 + i % 977) + "." + std::to_string(i % 13) + " 2:5020/0");
    // The live files spread evenly, round the six extensions: on the big
    // node two or three each.
    const long long live = shape_.liveFiles;
    // The difference of two running totals, so that the counts add up to liveFiles exactly: with
    // 20000 files on 8000 areas, area 1 gets 2 - 0 = 2 and area 2 gets 5 - 2 = 3. More than six
    // would wrap round the extensions and list a name twice.
    int files = static_cast<int>(i * live / shape_.areas - (i - 1) * live / shape_.areas);
    const std::vector<const char*>& exts = MessageBase::Extensions();
    for (int k = 0; k < files; ++k) {
      liveFiles_.push_back(MessageBase::File(base, exts[(i + k) % exts.size()]));
    }
  }
  // The fixed seed repeats the order from run to run, and the lines do not follow the order of the
  // base names.
  std::shuffle(lines.begin(), lines.end(), std::mt19937(8000));
  std::vector<std::string> all(std::begin(kPreamble), std::end(kPreamble));
  all.insert(all.end(), lines.begin(), lines.end());
  areasText_ = CrLf(all);
  node_.Put("squish.cfg", areasText_);
  node_.Put("zelvane.ctl", CrLf({"Squish squish.cfg", "Echo " + echo_os}));
  if (with_bases) {
    for (const std::string& name : liveFiles_) WriteFile(echo_os + "/" + name, "");
  }
  // The rotating extensions leave the names out of order, and set_difference needs both its lists
  // sorted.
  std::sort(liveFiles_.begin(), liveFiles_.end());
}

// Empty files made by their names in the held folder: a million of them
// are put back in seconds.
void BigNode::PutDeadBases() {
  const int folder = ::open(echo_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throw std::runtime_error("cannot open " + echo_);
  std::string name;
  for (int i = 1; i <= shape_.deadBases; ++i) {
    for (const char* ext : MessageBase::Extensions()) {
      name.assign(Numbered("dead", i)).append(".").append(ext);
      // O_CREAT with O_TRUNC takes a missing file and a leftover one alike, so a partly purged
      // folder can be filled again.
      const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot write " + name);
      ::close(fd);
    }
  }
  ::close(folder);
}

std::vector<std::string> BigNode::DeadFiles() const {
  std::vector<std::string> names;
  for (int i = 1; i <= shape_.deadBases; ++i) {
    for (const std::string& name : MessageBase::FilesOf(Numbered("dead", i))) names.push_back(name);
  }
  return names;
}

// A stem comes once per live file: an area with three files is there three times, one with none is
// absent.
std::vector<std::string> BigNode::LiveStems() const {
  std::vector<std::string> stems;
  for (const std::string& name : liveFiles_) stems.push_back(name.substr(0, name.rfind('.')));
  return stems;
}

std::string BigNode::EchoFolderProblem() const {
  std::vector<std::string> names = Listing(echo_);
  if (names == liveFiles_) return "";
  std::vector<std::string> extra;
  std::set_difference(names.begin(), names.end(), liveFiles_.begin(), liveFiles_.end(),
                      std::back_inserter(extra));
  std::vector<std::string> missing;
  std::set_difference(liveFiles_.begin(), liveFiles_.end(), names.begin(), names.end(),
                      std::back_inserter(missing));
  // Counts files, not bases: a dead base left whole adds 6. Any name outside the live list counts
  // as dead.
  return std::to_string(extra.size()) + " dead files left, " + std::to_string(missing.size()) +
         " live files erased";
}

std::vector<NodeShape> EntryGrowthShapes(std::vector<double>* sizes) {
  std::vector<NodeShape> shapes;
  for (int entries : {1000, 10000, 100000}) {
    // A ninth as bases of six files makes two thirds: 1000 gives 333 + 6 * 111 = 999 entries,
    // while the size noted is 1000.
    shapes.push_back({kBigAreas, entries / 3, entries / 9});
    sizes->push_back(entries);
  }
  return shapes;
}

}  // namespace zelvane
