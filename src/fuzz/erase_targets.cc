// The targets over files that a run may take away: the moves to the trash
// through the gate, with the file layer failing where the input says, and a
// whole list-screen session of a debug run, after which nothing on disk may
// differ. Each node is made once for the process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "areas/gate.h"
#include "areas/run_files.h"
#include "commands/quiet_console.h"
#include "fs/fault_plan.h"
#include "fs/files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "main/run.h"
#include "process/heap.h"
#include "process/run_exit.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "run/startup.h"
#include "terminal/console.h"
#include "testing/scripted_console.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;

// What every file or folder below a folder is: its kind and permission bits,
// and a file's bytes or a link's target.
using Tree = std::map<std::string, std::string>;

std::string Bytes(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "(unreadable)";
  char block[4096];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Tree TreeOf(const std::string& dir) {
  Tree tree;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    const std::string path = it->path().string();
    const std::string name = path.substr(dir.size() + 1);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string what = std::to_string(st.st_mode) + " ";
    if (S_ISDIR(st.st_mode)) {
      tree[name + "/"] = what;
    } else if (S_ISLNK(st.st_mode)) {
      tree[name] = what + fs::read_symlink(it->path(), error).string();
    } else {
      tree[name] = what + Bytes(path);
    }
  }
  return tree;
}

// The first name in which two trees differ, for a failure's text.
std::string FirstDifference(const Tree& before, const Tree& after) {
  for (const auto& entry : before) {
    auto it = after.find(entry.first);
    if (it == after.end()) return entry.first + " went";
    if (it->second != entry.second) return entry.first + " changed";
  }
  for (const auto& entry : after) {
    if (before.count(entry.first) == 0) return entry.first + " came";
  }
  return "";
}

// --- trash moves ---

// The reasons a fault gives: EXDEV turns a rename into a copy.
const int kErrors[] = {EXDEV, EIO, ENOSPC, EACCES, EEXIST, EPERM, EXDEV, EROFS};
constexpr size_t kMostFaults = 3;
constexpr size_t kMostFiles = 4;
const mode_t kModes[] = {0644, 0600, 0640, 0400};

// Fails the operations that the input numbers, counted from the first one
// after it is armed, each with its reason.
class NumberedFaults : public FaultPlan {
 public:
  void Arm(std::vector<std::pair<long, int>> faults) {
    faults_ = std::move(faults);
    count_ = 0;
    armed_ = true;
  }
  void Disarm() { armed_ = false; }
  bool Fails(FileOp /*op*/, std::string_view /*dos_path*/) override {
    if (!armed_) return false;
    ++count_;
    const auto fault = std::find_if(faults_.begin(), faults_.end(),
                                    [this](const auto& f) { return f.first == count_; });
    if (fault == faults_.end()) return false;
    error_ = fault->second;
    return true;
  }
  int error() const override { return error_; }
  StatAnswer AnswerStat(std::string_view /*dos_path*/) override { return StatAnswer::kAsIs; }

 private:
  std::vector<std::pair<long, int>> faults_;
  long count_ = 0;
  bool armed_ = false;
  int error_ = 0;
};

constexpr const char* kAreasFile = "AREAS.BBS";
constexpr const char* kBackup = "AREAS.bak";

class TrashNode {
 public:
  TrashNode() {
    folder_.MakeFolder("echo");
    folder_.PutAnew(kAreasFile, "EchoArea KEPT echo\\kept\r\n");
    folder_.PutAnew(kBackup, "EchoArea KEPT echo\\kept\r\nEchoArea GONE echo\\f0\r\n");
    char* real = ::realpath((folder_ / "echo").c_str(), nullptr);
    if (real == nullptr) throw FuzzFailure("no real path of the echo folder");
    echo_ = real;
    std::free(real);
  }
  ScratchFolder& folder() { return folder_; }
  Files& files() { return files_; }
  NumberedFaults& faults() { return faults_; }
  const std::string& echo() const { return echo_; }

 private:
  ScratchFolder folder_;
  NumberedFaults faults_;
  Files files_{folder_.path(), "/", &faults_};
  std::string echo_;
};

TrashNode& Trash() {
  static TrashNode node;
  return node;
}

std::string FileName(size_t i) { return "f" + std::to_string(i) + ".sqd"; }

// One file as it stood before its move: bytes and bits.
std::string Standing(const std::string& bytes, mode_t mode) {
  return std::to_string(S_IFREG | mode) + " " + bytes;
}

// --- debug screen ---

// The node of the screen runs: its areas name live bases, a shared one, a
// missing one and a dead one lies in the Echo folder.
constexpr const char* kScreenAreas =
    "; a node for debug sessions\r\n"
    "EchoArea RU.LINUX echo\\ru.linux -p2:5020/1 2:5020/52 .1 53\r\n"
    "EchoArea ALPHA echo\\alpha -0 1:100/1\r\n"
    "EchoArea BETA echo\\shared\r\n"
    "EchoArea GAMMA echo\\shared 2:5020/52\r\n"
    "EchoArea \x8f\xe0\xa8\xa2\xa5\xe2 echo\\privet\r\n"
    "EchoArea MISSING echo\\missing\r\n"
    "BadArea BAD_MSGS echo\\bad\r\n";
const char* const kScreenFiles[] = {"echo/ru.linux.sqd", "echo/ru.linux.sqi", "echo/alpha.sqd",
                                    "echo/shared.sqd",   "echo/privet.sqd",   "echo/bad.sqd",
                                    "echo/dead.sqd",     "echo/dead.sqi"};
// The settings each input picks one of by its first byte's bits.
const char* const kScreenOptions[] = {"QuickFind Yes\r\n", "AreaInfo Yes\r\n", "MarkDown No\r\n",
                                      "Window Full\r\n", "Trash trash\r\n"};
// Keys read from one input: a session past these only repeats what they reach.
constexpr size_t kMostKeys = 256;
// Extended keys as the input picks them: every scan code the list knows.
const uint8_t kScreenScans[] = {
    kScanUp,       kScanDown,    kScanHome, kScanEnd, kScanPgUp, kScanPgDn, kScanDel,  kScanIns,
    kScanCtrlHome, kScanCtrlEnd, kScanF5,   kScanF6,  kScanF7,   kScanF8,   kScanLeft, kScanRight};

class ScreenNode {
 public:
  ScreenNode() {
    folder_.MakeFolder("echo");
    folder_.PutAnew(kAreasFile, kScreenAreas);
    for (const char* file : kScreenFiles) folder_.PutAnew(file, file);
  }
  ScratchFolder& folder() { return folder_; }
  Files& files() { return files_; }

 private:
  ScratchFolder folder_;
  Files files_{folder_.path(), folder_.path()};
};

ScreenNode& Screens() {
  static ScreenNode node;
  return node;
}

// The input's keys on the console: 0xFF and the next byte an extended key,
// 0xFE a pause of 0.6 s (past QuickFind's second with the one before), any
// other byte itself.
void TypeKeys(ScriptedConsole& console, const uint8_t* data, size_t size) {
  size_t keys = 0;
  for (size_t i = 0; i < size && keys < kMostKeys; ++i, ++keys) {
    if (data[i] == 0xFF && i + 1 < size) {
      console.Extended(kScreenScans[data[++i] % std::size(kScreenScans)]);
    } else if (data[i] == 0xFE) {
      console.Pause(600);
    } else {
      console.Key(data[i]);
    }
  }
  // Then out of the list, and past each question and pause on the way out.
  console.Pause(600);
  console.Type("\x1b\x1bn\x1bn\x1b");
}

}  // namespace

int FuzzTrashMoves(const uint8_t* data, size_t size) {
  if (size < 1 + 2 * kMostFaults) return 0;
  TrashNode& node = Trash();
  const size_t count = 1 + (data[0] & 3);
  std::vector<std::pair<long, int>> faults;
  for (size_t i = 0; i < kMostFaults; ++i) {
    const uint8_t nth = data[1 + 2 * i];
    if (nth != 0) faults.emplace_back(nth % 64, kErrors[data[2 + 2 * i] % std::size(kErrors)]);
  }
  const std::vector<std::string_view> contents =
      Pieces(AsText(data + 1 + 2 * kMostFaults, size - 1 - 2 * kMostFaults), '\n');
  std::vector<std::string> standing;
  for (size_t i = 0; i < count && i < kMostFiles; ++i) {
    const std::string_view bytes = i < contents.size() ? contents[i] : "";
    const mode_t mode = kModes[(data[0] >> (2 + i)) & 3];
    const std::string name = "echo/" + FileName(i);
    node.folder().PutAnew(name, bytes);
    ::chmod((node.folder() / name).c_str(), mode);
    standing.push_back(Standing(std::string(bytes), mode));
  }
  static QuietConsole console;
  Heap heap;
  RunState run(console, node.files(), heap);
  CreateSettingsTables(run);
  for (const SettingDef& s : kSettings) run.settings_table->ResetValue(s.index);
  run.settings_table->SetValue(kSettingSquish, kAreasFile);
  run.areas_file = KnowAreasFile(run.files, kAreasFile);
  run.settings_table->SetValue(kSettingTrash, "trash");
  std::vector<bool> moved;
  try {
    LockAreasOrEnd(run);
    node.faults().Arm(faults);
    for (size_t i = 0; i < standing.size(); ++i) {
      moved.push_back(EraseThroughGate(run, "echo\\" + FileName(i), RunFileIds(run)));
    }
    node.faults().Disarm();
  } catch (const RunExit& exit) {
    node.faults().Disarm();
    throw FuzzFailure("a move ended the run: " + exit.message);
  }
  run.lock.Release();

  // Each file where it was, or whole below the run's folder of the trash.
  const Tree echo = TreeOf(node.folder() / "echo");
  const Tree trash = TreeOf(node.folder() / "trash");
  const std::string& held = run.trash_run.path();
  const std::string run_folder = held.empty() ? "" : held.substr(held.rfind('/') + 1);
  Tree expected_files;
  // The copy of the backup, made with the run's folder.
  if (!run_folder.empty()) {
    struct stat st;
    ::lstat((node.folder() / kBackup).c_str(), &st);
    expected_files[run_folder + "/" + kBackup] =
        std::to_string(st.st_mode) + " " + node.folder().Get(kBackup);
  }
  for (size_t i = 0; i < standing.size(); ++i) {
    auto at = echo.find(FileName(i));
    const std::string to = run_folder + node.echo() + "/" + FileName(i);
    if (moved[i]) {
      Require(at == echo.end(), [&] { return FileName(i) + " moved, but still there"; });
      Require(!run_folder.empty(), [&] { return FileName(i) + " moved with no run folder"; });
      expected_files[to] = standing[i];
    } else {
      Require(at != echo.end() && at->second == standing[i],
              [&] { return FileName(i) + " not moved, but not as it was"; });
    }
  }
  // No other file in the trash: nothing half copied is left.
  Tree trash_files;
  for (const auto& entry : trash) {
    if (entry.first.back() != '/') trash_files.insert(entry);
  }
  Require(trash_files == expected_files, [&] {
    return "the trash holds other files than those moved: " +
           FirstDifference(expected_files, trash_files);
  });
  std::error_code error;
  fs::remove_all(node.folder() / "trash", error);
  return 0;
}

int FuzzDebugScreen(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ScreenNode& node = Screens();
  std::string control = "Squish AREAS.BBS\r\nEcho echo\r\nMarkKeys Yes\r\n";
  for (size_t i = 0; i < std::size(kScreenOptions); ++i) {
    if ((data[0] >> i) & 1) control += kScreenOptions[i];
  }
  if (data[0] & 0x20) control += "Charset CP866\r\n";
  node.folder().Put(kControlFile, control);
  const Tree before = TreeOf(node.folder().path());
  ScriptedConsole console;
  TypeKeys(console, data + 1, size - 1);
  Heap heap;
  std::string err;
  // Debug mode, in either case, with other letters that switch nothing.
  const char* const firsts[] = {"d", "D", "-d", "/dx"};
  const int code = RunZelvane({firsts[(data[0] >> 6) & 3]}, console, node.files(), heap, &err);
  // A session whose keys run out ends as a console failure.
  Require(code == 0 || code == kErrorConsole,
          [&] { return "exit code " + std::to_string(code) + ": " + err; });
  const Tree after = TreeOf(node.folder().path());
  Require(after == before,
          [&] { return "the debug run changed the node: " + FirstDifference(before, after); });
  return 0;
}

}  // namespace zelvane
