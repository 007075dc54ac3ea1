// Everything a run owns, from start-up to its end. One RunState lives for one
// run; every phase takes it by reference.
#ifndef ZELVANE_RUN_RUN_STATE_H_
#define ZELVANE_RUN_RUN_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "fs/file_buffer.h"
#include "fs/file_lock.h"
#include "fs/folder_handle.h"
#include "keywords/keyword_table.h"
#include "process/failure.h"
#include "run/output_names.h"
#include "run/run_log.h"
#include "run/run_mode.h"
#include "run/settings.h"
#include "text/file_charset.h"
#include "text/line_text.h"

namespace zelvane {

constexpr int kNoPurgeMinAge = -1;

class Console;
class Files;
class Heap;

// One area line of the areas file, as loaded; run/area_list adds and removes them.
struct AreaRecord {
  LineText line;  // the whole line, as read
  bool marked = false;
};

struct RunState {
  RunState(Console& c, Files& f, Heap& h) : console(c), files(f), heap(h) {}

  Console& console;
  Files& files;
  Heap& heap;

  RunMode run_mode = kNormalMode;
  // The mode the switches give: debug or normal.
  RunMode debug_base = kNormalMode;
  bool purge_switch = false;
  KeywordTableRef settings_table;
  KeywordTableRef area_file_table;
  // The areas file the run works on, known once start-up has chosen it.
  AreasFile areas_file;
  // The failure reported last, a fatal code or a control file's read; its
  // code is 0 while none was.
  Failure last_failure;
  uint8_t path_first_chars = 12;
  bool mark_down_flag = true;
  bool par_toss_flag = false;
  // The list screen's additions, each off unless zelvane.ctl turns it on.
  bool quick_find_flag = false;
  bool area_info_flag = false;
  // How many backups are kept: the newest as bak, older ones as ba1 .. ba8.
  uint8_t backups = 1;
  bool mark_keys_flag = false;
  // Window Full: the list screen takes the terminal's whole window.
  bool window_full_flag = false;
  // PurgeMinAge: a dead base whose newest file is younger than this many
  // minutes is spared; kNoPurgeMinAge without the line.
  int purge_min_age = kNoPurgeMinAge;
  // The set the areas file and zelvane.ctl are written in, and the locale's
  // set the commands write and are given tags in (the C locale's unless the
  // commands name it).
  std::string locale_codeset;
  FileCharset charset;

  // Slots 1..AreaCount() of the area list are area_list[0..size); the records
  // are added and removed through run/area_list, which keeps the heap's account.
  std::vector<AreaRecord> area_list;
  // The areas file as loaded: the loaded records' lines refer into it.
  FileBuffer areas_text;
  // Held while the run changes files, so that two runs never change one
  // areas file at once; refused by some file systems, which were warned of.
  FileLock lock;
  bool lock_refused = false;
  // The backup written at the start, named but not yet synced: the gate
  // syncs it before the run's first change.
  std::string unsynced_backup;
  // What the run told besides its progress (a file kept, one moved aside,
  // a warning): the commands repeat it on standard error.
  std::vector<std::string> notes;
  // A warning given before the list, which the list would cover at once: it
  // stands on the list's message row until the first key.
  std::string list_warning;
  // The texts of the areas deleted on the list screen in this run: the rewrite
  // drops an area line only when it is one of these.
  std::vector<std::string> deleted_lines;
  // While the rewrite runs with bases of deleted areas still to erase: a
  // failure then leaves them, and its message says so.
  bool bases_pending = false;
  // Set once the gate has replaced the areas file or erased a file.
  bool changed = false;
  // With a Trash folder named: the run's own folder in it, held open once
  // the first file erased was moved there, every later move made through it.
  FolderHandle trash_run;
  // The Log line's file and what the run has written to it.
  RunLog log;

  bool debug() const { return run_mode.debug; }
  bool secure() const { return run_mode.secure; }
  size_t AreaCount() const { return area_list.size(); }
  std::string Setting(int index) const;
};

}  // namespace zelvane

#endif  // ZELVANE_RUN_RUN_STATE_H_
