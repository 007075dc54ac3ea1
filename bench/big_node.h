// The nodes the benchmarks run on: areas with long absolute paths and
// lower-case file names, as a Linux node has them, and an echo folder of live
// files (bases of areas in the file) and dead bases of six files each. The big
// one has 8000 areas, 20,000 live files spread over all six extensions and
// 4,000 dead bases, so that a purge judges 24,000 entries.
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

struct NodeShape {
  int areas = kBigAreas;
  // At most six per area.
  int liveFiles = kBigLiveFiles;
  int deadBases = kBigDeadBases;

  int entries() const { return liveFiles + 6 * deadBases; }
  // The entries a purge judges.
  int judged() const { return liveFiles + deadBases; }
};

class BigNode {
 public:
  // With `withBases` the echo folder gets its live files.
  explicit BigNode(bool withBases, NodeShape shape = NodeShape());

  // The files of the dead bases, put back after a purge took them.
  void PutDeadBases();
  // Their names in the echo folder.
  std::vector<std::string> DeadFiles() const;
  // The names before the dot of the live files.
  std::vector<std::string> LiveStems() const;
  // Empty when the echo folder holds exactly the live files; else what differs.
  std::string EchoFolderProblem() const;

  const NodeShape& shape() const { return shape_; }
  const std::string& areasText() const { return areasText_; }
  // OS path of the areas file; its name in zelvane.ctl is "squish.cfg".
  std::string areasOsPath() const { return node_.dir / "squish.cfg"; }
  const std::string& echoPath() const { return echo_; }
  const std::string& dir() const { return node_.dir.path(); }
  Node& node() { return node_; }

 private:
  NodeShape shape_;
  Node node_;
  std::string echo_;
  std::string areasText_;
  std::vector<std::string> liveFiles_;
};

// The nodes the purge and the start are both measured on as the folder
// grows: 8000 areas and 1k, 10k, 100k folder entries, a third live files and
// two thirds the files of dead bases. *sizes gets the entry counts.
std::vector<NodeShape> EntryGrowthShapes(std::vector<double>* sizes);

}  // namespace zelvane

#endif  // ZELVANE_BENCH_BIG_NODE_H_
