// What a run knows of its areas file, found once: the path as written, the
// file it maps to, and the names of the files the run writes beside it (its
// backup, the new backup while it is written, the temporary file of the
// rewrite, the older backups).
#ifndef ZELVANE_RUN_OUTPUT_NAMES_H_
#define ZELVANE_RUN_OUTPUT_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

class Files;

// The path without its last three characters, plus the suffix.
std::string DerivedName(std::string_view path, std::string_view suffix);

struct AreasFile {
  // As zelvane.ctl (or the ParToss configuration) writes it; empty when none
  // is named.
  std::string path;
  // The file it reaches, drive letters and case resolved.
  std::string mapped;
  // The path with its own name as the folder holds it, so that
  // squish-areas.bak stands beside squish-areas.cfg whatever case the path
  // is written in; the outputs below are named from it.
  std::string on_disk;
  std::string bak;
  // The name the new backup is written under until it is whole.
  std::string bak_new;
  std::string tmp;

  // An older backup, `generation` 1 to 8 steps before the newest: the bak
  // rule with ba1 .. ba8.
  std::string OlderBackup(int generation) const;
  // Every name above the run writes: bak, bak.new, tmp and the older
  // backups of `backups` kept.
  std::vector<std::string> Outputs(int backups) const;
};

// The areas file at `path`, as the files find it now: at start-up, and again
// by the backup step once the file is open under the lock.
AreasFile KnowAreasFile(const Files& files, const std::string& path);

}  // namespace zelvane

#endif  // ZELVANE_RUN_OUTPUT_NAMES_H_
