// Test support: a scratch folder, the file services, heap and console over it,
// and a whole run driven in-process against the scripted console.
#ifndef ZELVANE_TESTING_FIXTURE_H_
#define ZELVANE_TESTING_FIXTURE_H_

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fs/files.h"
#include "process/heap.h"
#include "process/run_exit.h"
// The banners too: tests of the whole program in folders below run/ (the
// terminal's) see them, and may not include run/ themselves.
#include "run/banner.h"  // IWYU pragma: export
#include "run/run_state.h"
#include "testing/fault_script.h"
#include "testing/scripted_console.h"

namespace zelvane {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // An OS path inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole-file helpers on OS paths.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDir(const std::string& path);

// A scratch node: folder, files with their fault plan, heap and console,
// ready for one run.
struct Node {
  TempDir dir;
  FaultScript faults;
  Files files{dir.path(), "/", &faults};
  Heap heap;
  ScriptedConsole console;
  std::ostringstream err;

  // A file of the node, by name relative to its folder.
  void Put(const std::string& name, const std::string& bytes) const {
    WriteFile(dir / name, bytes);
  }
  std::string Get(const std::string& name) const { return ReadFile(dir / name); }
  bool Has(const std::string& name) const { return FileExists(dir / name); }
  // Runs the program with these parameters; returns its exit code.
  int Run(const std::vector<std::string>& args = {});
  // The same against another console, for a test that records more.
  int RunOn(Console& other, const std::vector<std::string>& args = {});
  // Runs a command for scripts; returns its status, with what it printed on
  // standard output and standard error.
  int Command(const std::vector<std::string>& args, std::string* out, std::string* messages);
  // A run state over this node, for driving one phase alone.
  RunState State() { return {console, files, heap}; }
  // The screen's rows 1..25, trailing blanks removed, up to the last non-empty one.
  std::vector<std::string> Screen() const;
};

// Both settings tables as start-up makes them, every value its default, and
// the areas file at `areas_path`: a run ready for any phase after start-up.
void UseDefaultSettings(RunState& run, const std::string& areas_path);

// Runs one phase; false when it ended the run (an orderly end, code 0).
template <typename Phase>
bool Completes(Phase phase, RunState& run) {
  try {
    phase(run);
    return true;
  } catch (const RunExit& exit) {
    EXPECT_EQ(exit.code, 0);
    return false;
  }
}

// The list keys that delete the area on list row `row` (1 the first): Down to
// it, Space, Del, y; then Esc leaves the list: 2 * row + 3 key values.
void TypeDeleteArea(ScriptedConsole& console, int row);

// The lines a console was given, an unended last one included.
std::vector<std::string> TranscriptLines(const ScriptedConsole& console);

// Lines joined with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);
// Lines joined with LF after each.
std::string Lf(const std::vector<std::string>& lines);

}  // namespace zelvane

#endif  // ZELVANE_TESTING_FIXTURE_H_
