// The targets over a node on disk: the command line, and the backup, load and
// rewrite of the areas file. Each node is made once for the process and put
// back only after an input that changed it.
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "areas/areas_file.h"
#include "areas/loader.h"
#include "commands/commands.h"
#include "echoarea/message_base.h"
#include "fs/files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "main/run.h"
#include "process/heap.h"
#include "process/run_exit.h"
#include "run/area_list.h"
#include "run/run_state.h"
#include "run/settings.h"
#include "run/startup.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// --- command line ---

constexpr const char* kAreasFile = "AREAS.BBS";
constexpr const char* kNodeAreas =
    "; areas of a fuzzed node\r\n"
    "EchoArea ALPHA echo\\alpha -0\r\n"
    "EchoArea BETA echo\\beta -$ -p2:5020/1\r\n"
    "EchoArea gamma echo\\gamma\r\n";
// The bases of the node: those of its areas, and one that none names.
const char* const kBases[] = {"echo/alpha", "echo/beta", "echo/orphan"};
const char* const kBaseTags[] = {"ALPHA", "BETA"};
// Parameters taken from one input: more only repeat what these reach.
constexpr size_t kMostArgs = 8;

class CommandNode {
 public:
  CommandNode() {
    folder_.PutAnew(kControlFile, "Squish AREAS.BBS\r\nEcho echo\r\n");
    folder_.MakeFolder("echo");
    PutBack();
  }

  Files& files() { return files_; }
  // The node as made, after a command that changed it: no backup, so that
  // the next one is seen to make its own.
  void PutBack() {
    folder_.PutAnew(kAreasFile, kNodeAreas);
    folder_.Remove("AREAS.bak");
    for (const char* base : kBases) {
      for (const std::string& file : MessageBase::FilesOf(base)) {
        if (!folder_.Has(file)) folder_.PutAnew(file, base);
      }
    }
  }
  bool AreasAsMade() const { return folder_.Get(kAreasFile) == kNodeAreas; }
  // Whether every file of the base is there.
  bool HasBase(const char* base) const {
    const std::vector<std::string> files = MessageBase::FilesOf(base);
    return std::all_of(files.begin(), files.end(),
                       [&](const std::string& file) { return folder_.Has(file); });
  }
  std::string Backup() const { return folder_.Get("AREAS.bak"); }

 private:
  ScratchFolder folder_;
  Files files_{folder_.path()};
};

CommandNode& Commands() {
  static CommandNode node;
  return node;
}

bool Holds(const std::vector<std::string>& args, const char* word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

// Whether the command is asked to change the node, not only to show what it would do.
bool Changing(const std::vector<std::string>& args, const char* command) {
  return args[0] == command && !Holds(args, "--dry-run");
}

// What a command may change: --delete the areas file and the bases of the
// areas it deletes, after a backup; --erase-dead the base that no area names.
void CheckNode(const std::vector<std::string>& args, int status) {
  CommandNode& node = Commands();
  const bool deleted = Changing(args, "--delete") && status == kCommandDone;
  auto told = [&](const char* what) {
    return what + std::string(" under ") + Quoted(args[0]) + ", status " + std::to_string(status);
  };
  if (deleted) {
    Require(node.Backup() == kNodeAreas,
            [&] { return told("the backup is not the areas file as it was"); });
    for (size_t i = 0; i < std::size(kBaseTags); ++i) {
      const bool named = std::any_of(args.begin() + 1, args.end(), [&](const std::string& arg) {
        return SameIgnoringAsciiCase(arg, kBaseTags[i]);
      });
      Require(named || node.HasBase(kBases[i]),
              [&] { return told("the base of an area kept went"); });
    }
  } else {
    Require(node.AreasAsMade(), [&] { return told("the areas file changed"); });
    Require(node.HasBase(kBases[0]) && node.HasBase(kBases[1]),
            [&] { return told("a named base went"); });
  }
  if (!Changing(args, "--erase-dead")) {
    Require(node.HasBase(kBases[2]), [&] { return told("the dead base went"); });
  }
  if (deleted || Changing(args, "--erase-dead")) node.PutBack();
}

// What --list prints for the node, from its lines: each area in byte order
// of its tag, its tag, path, the address after -p and Pass for a -0 word.
std::string ExpectedList() {
  std::vector<std::string> rows;
  for (std::string_view line : Pieces(kNodeAreas, '\n')) {
    if (line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> words;
    std::istringstream split{std::string(line)};
    for (std::string word; split >> word;) words.push_back(word);
    if (words.size() < 3 || words[0] != "EchoArea") continue;
    std::string address;
    bool pass = false;
    for (size_t i = 3; i < words.size(); ++i) {
      if (words[i].rfind("-p", 0) == 0) address = words[i].substr(2);
      if (words[i] == "-0" && i + 1 < words.size()) pass = true;
    }
    rows.push_back(words[1] + "\t" + words[2] + "\t" + address + "\t" + (pass ? "Pass" : "Here") +
                   "\n");
  }
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (const std::string& row : rows) text += row;
  return text;
}

// What --dead prints: the files of the base no area names, as found on disk,
// extension by extension.
std::string ExpectedDead(const Files& files) {
  std::string text;
  for (const std::string& file : MessageBase::FilesOf(kBases[2])) {
    text += files.work_dir() + "/" + file + "\n";
  }
  return text;
}

void CheckCommand(const std::vector<std::string>& args) {
  static std::ostringstream out;
  static std::ostringstream err;
  out.str("");
  err.str("");
  Heap heap;
  int status = 0;
  try {
    status = RunCommand(args, Commands().files(), heap, out, err);
  } catch (const RunExit& exit) {
    throw FuzzFailure("a command ended the run instead of returning: " + exit.message);
  }
  Require(status >= kCommandDone && status <= kCommandBusy,
          [&] { return "status " + std::to_string(status); });
  Require(status == kCommandDone || !err.str().empty(), "a failed command said nothing");
  if (status == kCommandBadUsage) Require(out.str().empty(), "bad usage printed data");
  if (status == kCommandDone && args[0] == "--list") {
    static const std::string kExpected = ExpectedList();
    Require(out.str() == kExpected, [&] {
      return "--list printed " + Quoted(out.str()) + ", expected " + Quoted(kExpected);
    });
  }
  if (status == kCommandDone && args[0] == "--dead") {
    const std::string expected = ExpectedDead(Commands().files());
    Require(out.str() == expected, [&] {
      return "--dead printed " + Quoted(out.str()) + ", expected " + Quoted(expected);
    });
  }
  CheckNode(args, status);
}

// The words that print a text and read no settings, in any case.
bool IsHelpOrVersion(const std::string& arg) {
  const char* const words[] = {"--help", "-h", "-?", "/?", "help", "-help", "/help", "/h"};
  return arg == "--version" ||
         std::any_of(std::begin(words), std::end(words),
                     [&arg](const char* w) { return SameIgnoringAsciiCase(arg, w); });
}

// A first parameter starting with "--" is a word of the program or refused.
bool Refused(const std::vector<std::string>& args) {
  const char* const words[] = {"--list",   "--dead",  "--erase-dead",
                               "--delete", "--debug", "--purge"};
  const std::string& first = args[0];
  return first.rfind("--", 0) == 0 && !IsHelpOrVersion(first) &&
         std::find(std::begin(words), std::end(words), first) == std::end(words);
}

bool HasLetter(const std::string& arg, uint8_t upper) {
  return std::any_of(arg.begin(), arg.end(),
                     [upper](char c) { return AsciiUpper(static_cast<uint8_t>(c)) == upper; });
}

// The switch letters: D and P in either case, anywhere in the first parameter.
void CheckLetters(const std::vector<std::string>& args) {
  static QuietConsole console;
  const bool refused = !StartRefusal(args, true, true).empty();
  Require(refused == Refused(args),
          [&] { return "first parameter " + Quoted(args[0]) + " refused wrongly"; });
  if (refused || IsHelpOrVersion(args[0])) return;
  Heap heap;
  RunState run(console, Commands().files(), heap);
  try {
    StartUp(run, args);
  } catch (const RunExit& exit) {
    throw FuzzFailure("start-up ended the run: " + exit.message);
  }
  Require(run.debug() == HasLetter(args[0], 'D'),
          [&] { return "debug mode from " + Quoted(args[0]); });
  Require(run.purge_switch == HasLetter(args[0], 'P'),
          [&] { return "purge switch from " + Quoted(args[0]); });
}

// --- rewrite ---

class RewriteNode {
 public:
  RewriteNode() { folder_.MakeFolder("echo"); }
  ScratchFolder& folder() { return folder_; }
  Files& files() { return files_; }
  // The base files an input made, each by its name in the folder: taken
  // away before the next input.
  std::vector<std::string>& made() { return made_; }

 private:
  ScratchFolder folder_;
  std::vector<std::string> made_;
  // Absolute paths of the areas file stay inside the node: a deleted area's
  // bases are erased.
  Files files_{folder_.path(), folder_.path()};
};

RewriteNode& Rewrites() {
  static RewriteNode node;
  return node;
}

void UseSettings(RunState& run) {
  CreateSettingsTables(run);
  for (const SettingDef& s : kSettings) run.settings_table->ResetValue(s.index);
  run.settings_table->SetValue(kSettingSquish, kAreasFile);
  run.areas_file = KnowAreasFile(run.files, kAreasFile);
}

// Marks the areas that the bits of `mask` pick, in list order; never one
// whose path could lead out of the node, whose bases the rewrite erases.
void MarkAreas(RunState& run, uint8_t mask) {
  for (size_t i = 0; i < run.AreaCount(); ++i) {
    AreaRecord& area = run.area_list[i];
    const bool picked = ((mask >> (i % 8)) & 1) != 0;
    area.marked = picked && area.line.view().find("..") == std::string_view::npos;
  }
  RemoveMarkedAreas(run, run.AreaCount());
}

// The texts of the area lines to leave out: deleted, and held by no area
// still listed (two lines alike stand for one area while one is kept).
std::unordered_set<std::string> Dropped(const RunState& run) {
  std::unordered_set<std::string> drop(run.deleted_lines.begin(), run.deleted_lines.end());
  for (const AreaRecord& area : run.area_list) drop.erase(std::string(area.line.view()));
  return drop;
}

// The areas file with the dropped area lines left out, each with its line
// end, every other byte as it was.
std::string WithoutDropped(std::string_view bytes, const std::unordered_set<std::string>& drop) {
  size_t begin = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::string kept(bytes.substr(0, begin));
  for (size_t pos = begin; pos < bytes.size();) {
    const size_t from = pos;
    const std::string_view line = TextLineAt(bytes, &pos);
    if (IsAreaLine(line) && drop.count(std::string(line)) != 0) continue;
    kept.append(bytes.substr(from, pos - from));
  }
  return kept;
}

// Base files made for one input: each costs system calls, and more only
// repeat what these reach.
constexpr size_t kMostBaseFiles = 12;

bool IsModelBlank(char c) { return c == ' ' || c == '\t'; }

// The third word of a line, the blanks before its first word aside: the path
// field that names a base, whatever the line's first word.
std::string_view ModelPathField(std::string_view line) {
  size_t pos = 0;
  std::string_view word;
  for (int n = 0; n < 3; ++n) {
    while (pos < line.size() && IsModelBlank(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsModelBlank(line[pos])) ++pos;
    word = line.substr(start, pos - start);
  }
  return word;
}

// A base file made for a deleted area: its name as a line forms it, its name
// in the node's folder, and the file it is.
struct MadeFile {
  std::string name;
  std::string in_folder;
  FileId id;
};

// Makes files for the deleted areas' bases, where a name leads into the
// node's folder or its echo folder (nowhere else may the target write).
std::vector<MadeFile> MakeDeletedBases(RewriteNode& node, const RunState& run) {
  std::vector<MadeFile> made;
  const std::string& root = node.folder().path();
  for (const std::string& line : run.deleted_lines) {
    const std::string base(ModelPathField(line));
    if (base.empty() || base.find('\0') != std::string::npos) continue;
    for (const char* ext : MessageBase::Extensions()) {
      if (made.size() == kMostBaseFiles) return made;
      MadeFile file;
      file.name = base + "." + ext;
      const std::string os_path = node.files().MapPath(file.name);
      if (os_path.compare(0, root.size() + 1, root + "/") != 0) continue;
      file.in_folder = os_path.substr(root.size() + 1);
      const size_t slash = file.in_folder.find('/');
      if (slash != std::string::npos &&
          (file.in_folder.substr(0, slash) != "echo" ||
           file.in_folder.find('/', slash + 1) != std::string::npos)) {
        continue;
      }
      const std::string last = file.in_folder.substr(slash + 1);
      if (last.empty() || last == "." || last == ".." || !node.folder().Touch(file.in_folder)) {
        continue;
      }
      // Made behind the file layer's back: its listings are told.
      node.files().Changed(os_path);
      node.made().push_back(file.in_folder);
      FileId target;
      if (!node.files().Identities(file.name, &file.id, &target)) continue;
      made.push_back(file);
    }
  }
  return made;
}

// What the manual says of the made files: each is erased, unless a line of
// the new areas file reaches the same file by its path field and an
// extension, or the path of a line there cannot be looked up (then none is).
std::vector<bool> ModelErased(RewriteNode& node, std::string_view new_text,
                              const std::vector<MadeFile>& made) {
  std::vector<FileId> reached;
  bool unknown = false;
  for (std::string_view line : ExpectedLines(new_text, Character26::kOrdinary).text) {
    const std::string path(ModelPathField(line));
    if (path.empty()) continue;
    for (const char* ext : MessageBase::Extensions()) {
      FileId entry;
      FileId target;
      switch (node.files().LookUpIdentities(path + "." + ext, &entry, &target)) {
        case Files::Presence::kThere:
          reached.push_back(entry);
          reached.push_back(target);
          break;
        case Files::Presence::kAbsent:
          break;
        case Files::Presence::kUnknown:
          unknown = true;
          break;
      }
    }
  }
  std::vector<bool> erased;
  erased.reserve(made.size());
  for (const MadeFile& file : made) {
    erased.push_back(!unknown &&
                     std::find(reached.begin(), reached.end(), file.id) == reached.end());
  }
  return erased;
}

template <typename Phase>
void RunPhase(Phase phase, RunState& run, const char* name) {
  try {
    phase(run);
  } catch (const RunExit& exit) {
    throw FuzzFailure(std::string(name) + " ended the run: " + exit.message);
  }
}

}  // namespace

int FuzzCommandLine(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  for (std::string_view piece : Pieces(AsText(data, size), '\n')) {
    if (args.size() == kMostArgs) break;
    args.emplace_back(piece);
  }
  if (args.empty()) return 0;
  if (IsCommand(args)) {
    CheckCommand(args);
  } else {
    CheckLetters(args);
  }
  return 0;
}

int FuzzRewrite(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = AsText(data + 1, size - 1);
  RewriteNode& node = Rewrites();
  for (const std::string& name : node.made()) {
    node.folder().Remove(name);
    node.files().Changed(node.folder() / name);
  }
  node.made().clear();
  node.folder().PutAnew(kAreasFile, bytes);
  static QuietConsole console;
  Heap heap;
  RunState run(console, node.files(), heap);
  UseSettings(run);
  RunPhase(BackupAreasFile, run, "the backup");
  RunPhase(LoadAreas, run, "the load");
  MarkAreas(run, data[0]);
  const std::unordered_set<std::string> drop = Dropped(run);
  const std::string expected = WithoutDropped(bytes, drop);
  const std::vector<MadeFile> made = MakeDeletedBases(node, run);
  // Judged before the rewrite, while every made file is there to be reached.
  const std::vector<bool> erased = ModelErased(node, expected, made);
  RunPhase(RewriteAreasFile, run, "the rewrite");
  Require(node.folder().Get(kAreasFile) == expected, [&] {
    return "rewritten as " + Quoted(node.folder().Get(kAreasFile)) + ", expected " +
           Quoted(expected);
  });
  // Nothing after the backup writes it: one look at the end tells both.
  Require(node.folder().Get("AREAS.bak") == bytes, "the backup is not the areas file as it was");
  for (size_t i = 0; i < made.size(); ++i) {
    Require(node.folder().Has(made[i].in_folder) != erased[i], [&] {
      return made[i].name + (erased[i] ? " was kept" : " was erased") + ", expected otherwise";
    });
  }
  return 0;
}

}  // namespace zelvane
