// The node the benchmarks run on: 8000 areas with long absolute paths and
// lower-case file names, as a Linux node has them. Its echo folder holds
// 20,000 live files spread over all six extensions and 4,000 dead bases of six
// files each, so that a purge judges 24,000 entries.
#ifndef ZELVANE_BENCH_BIG_NODE_H_
#define ZELVANE_BENCH_BIG_NODE_H_

#include <string>
#include <vector>

#include "testing/fixture.h"

namespace zelvane {

constexpr int kBigAreas = 8000;
constexpr int kBigLiveFiles = 20000;
constexpr int kBigDeadBases = 4000;
// A live file is one entry; a dead base is one, its other files being gone by
// the time the later extensions are searched.
constexpr int kBigPurgeEntries = kBigLiveFiles + kBigDeadBases;

class BigNode {
 public:
  // With `withBases` the echo folder gets its live files.
  explicit BigNode(bool withBases);

  // The 24,000 files of the dead bases, put back after a purge took them.
  void PutDeadBases();
  // Their names in the echo folder.
  std::vector<std::string> DeadFiles() const;
  // Empty when the echo folder holds exactly the live files; else what differs.
  std::string EchoFolderProblem() const;

  const std::string& areasText() const { return areasText_; }
  // OS path of the areas file; its name in zelvane.ctl is "squish.cfg".
  std::string areasOsPath() const { return node_.dir / "squish.cfg"; }
  const std::string& echoPath() const { return echo_; }
  const std::string& dir() const { return node_.dir.path(); }
  Node& node() { return node_; }

 private:
  Node node_;
  std::string echo_;
  std::string areasText_;
  std::vector<std::string> liveFiles_;
};

}  // namespace zelvane

#endif  // ZELVANE_BENCH_BIG_NODE_H_
