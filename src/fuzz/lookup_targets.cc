// The targets of the lookups: the Drives setting and the DOS path mapping
// through it, QuickFind's prefix match, and the purge's path index, each
// against a plain model of its rule.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "echoarea/area_line.h"
#include "fs/files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "process/heap.h"
#include "purge/path_index.h"
#include "run/area_list.h"
#include "run/drives.h"
#include "run/run_state.h"
#include "selector/quick_find.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// --- drives ---

// A folder that no file system holds: a mapping there is the path as written.
constexpr const char* kNowhere = "/zelvane-fuzz-nowhere";
// Paths checked for each input: a lookup costs system calls.
constexpr size_t kMostPaths = 16;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct DriveModel {
  bool ok = true;
  std::string bad;
  std::string folders[26];  // by letter, empty when not mapped
};

DriveModel ModelDrives(std::string_view value) {
  DriveModel model;
  for (std::string_view pair : Pieces(value, ' ')) {
    if (pair.empty()) continue;
    bool well_formed = pair.size() >= 3 && IsAsciiLetter(pair[0]) && pair[1] == '=';
    if (!well_formed || !model.folders[AsciiUpper(static_cast<uint8_t>(pair[0])) - 'A'].empty()) {
      model.ok = false;
      model.bad = std::string(pair);
      return model;
    }
    model.folders[AsciiUpper(static_cast<uint8_t>(pair[0])) - 'A'] = std::string(pair.substr(2));
  }
  return model;
}

void CheckDrives(std::string_view value, const std::vector<DriveFolder>& drives, bool ok,
                 const std::string& bad, const DriveModel& model) {
  Require(ok == model.ok, [&] { return "Drives " + Quoted(value) + ": taken or refused wrongly"; });
  if (!ok) {
    Require(bad == model.bad,
            [&] { return "bad pair " + Quoted(bad) + ", expected " + Quoted(model.bad); });
    return;
  }
  size_t mapped = 0;
  for (const std::string& folder : model.folders) mapped += folder.empty() ? 0 : 1;
  Require(drives.size() == mapped, "a pair lost or added");
  for (const DriveFolder& drive : drives) {
    Require(
        IsAsciiLetter(drive.letter) &&
            drive.folder == model.folders[AsciiUpper(static_cast<uint8_t>(drive.letter)) - 'A'],
        [&] { return "drive " + std::string(1, drive.letter) + " at " + Quoted(drive.folder); });
  }
}

void Join(std::string* path, std::string_view name) {
  if (!path->empty() && path->back() != '/') path->push_back('/');
  path->append(name);
}

// The OS path of a DOS path when every name on the way is written as it stands.
std::string ModelPath(std::string_view dos, const DriveModel& model, const std::string& work,
                      const std::string& root) {
  std::string path = !dos.empty() && (dos[0] == '/' || dos[0] == '\\') ? root : work;
  if (dos.size() >= 2 && dos[1] == ':' && IsAsciiLetter(dos[0])) {
    const std::string& folder = model.folders[AsciiUpper(static_cast<uint8_t>(dos[0])) - 'A'];
    if (!folder.empty()) {
      path = folder[0] == '/' ? folder : work + "/" + folder;
      dos.remove_prefix(2);
    }
  }
  std::string name;
  for (char c : dos) {
    if (c != '/' && c != '\\') {
      name += c;
    } else if (!name.empty()) {
      Join(&path, name);
      name.clear();
    }
  }
  if (!name.empty()) Join(&path, name);
  return path;
}

// A lookup leaves the path as written only where nothing is there: under
// the folder that does not exist, no ".." leading out of it, no NUL cutting
// the name short.
bool LooksUpNothing(const std::string& path) {
  return path.rfind(std::string(kNowhere) + "/", 0) == 0 && path.find("..") == std::string::npos &&
         path.find('\0') == std::string::npos;
}

void CheckMapping(const std::vector<std::string_view>& lines,
                  const std::vector<DriveFolder>& drives, const DriveModel& model) {
  const std::string work = std::string(kNowhere) + "/work";
  const std::string root = std::string(kNowhere) + "/root";
  Files files(work, root);
  for (const DriveFolder& drive : drives) files.MapDrive(drive.letter, drive.folder);
  std::string written;
  for (size_t i = 1; i < lines.size() && i <= kMostPaths; ++i) {
    const std::string expected = ModelPath(lines[i], model, work, root);
    files.MapAsWritten(lines[i], &written);
    Require(written == expected, [&] {
      return "path " + Quoted(lines[i]) + " as written is " + Quoted(written) + ", expected " +
             Quoted(expected);
    });
    if (!LooksUpNothing(expected)) continue;
    const std::string mapped = files.MapPath(lines[i]);
    Require(mapped == expected, [&] {
      return "path " + Quoted(lines[i]) + " maps to " + Quoted(mapped) + ", expected " +
             Quoted(expected);
    });
  }
}

// --- QuickFind ---

bool StartsWithFolded(std::string_view tag, std::string_view text) {
  if (tag.size() < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (UpperChar(static_cast<uint8_t>(tag[i])) != UpperChar(static_cast<uint8_t>(text[i]))) {
      return false;
    }
  }
  return true;
}

int ModelFind(const RunState& run, std::string_view text) {
  for (size_t i = 0; i < run.AreaCount(); ++i) {
    if (StartsWithFolded(AreaTagView(run.area_list[i].line), text)) return static_cast<int>(i + 1);
  }
  return 0;
}

// The rows of the list's page.
constexpr int kPageRows = 18;

void CheckJump(ListState& list, int index) {
  const int top_before = list.top_index;
  JumpTo(list, index);
  Require(list.cursor_index == index, "the cursor is not on the area found");
  Require(list.top_index >= 1 && list.cursor_index >= list.top_index &&
              list.cursor_index < list.top_index + kPageRows,
          "the area found is off the page");
  const bool was_on_page = index >= top_before && index < top_before + kPageRows;
  Require(!was_on_page || list.top_index == top_before, "the page moved for an area on it");
  const int last_top = list.list_count > kPageRows ? list.list_count - kPageRows + 1 : 1;
  Require(list.top_index <= last_top, "the page goes past the last area");
}

// --- path index ---

constexpr size_t kNone = PathIndex::kNone;

// A line's two path fields: its third word as split (an indented line's first
// word empty) and its third word after the indent, both folded.
using LineFields = std::array<std::string, 2>;

size_t ModelFirstHolding(const std::vector<LineFields>& fields, std::string_view base) {
  for (size_t line = 0; line < fields.size(); ++line) {
    for (const std::string& field : fields[line]) {
      if (!field.empty() && field.find(base) != std::string::npos) return line;
    }
  }
  return kNone;
}

void CheckHolding(const PathIndex& index, const std::vector<LineFields>& fields, std::string base) {
  UpperString(base);
  const size_t got = index.FirstHolding(base);
  const size_t expected = ModelFirstHolding(fields, base);
  Require(got == expected, [&] {
    return "base " + Quoted(base) + " first held by line " + std::to_string(got) + ", expected " +
           std::to_string(expected);
  });
}

}  // namespace

int FuzzDrives(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = Pieces(AsText(data, size), '\n');
  const std::string_view value = lines.empty() ? std::string_view() : lines[0];
  std::vector<DriveFolder> drives;
  std::string bad;
  const bool ok = ReadDrives(value, &drives, &bad);
  const DriveModel model = ModelDrives(value);
  CheckDrives(value, drives, ok, bad, model);
  if (ok) CheckMapping(lines, drives, model);
  return 0;
}

int FuzzQuickFind(const uint8_t* data, size_t size) {
  static QuietConsole console;
  static Files files(kNowhere);
  const std::vector<std::string_view> lines = Pieces(AsText(data, size), '\n');
  if (lines.empty()) return 0;
  Heap heap;
  RunState run(console, files, heap);
  for (size_t i = 1; i < lines.size() && i < 65536; ++i) AddArea(run, lines[i]);
  ListState list;
  list.list_count = static_cast<uint16_t>(run.AreaCount());
  // As typed: each character that QuickFind takes goes on the text, which
  // keeps only what still finds an area.
  std::string typed;
  for (char c : lines[0]) {
    if (!IsFindChar(static_cast<uint8_t>(c))) continue;
    typed += c;
    const int found = FindArea(run, list, typed);
    const int expected = ModelFind(run, typed);
    Require(found == expected, [&] {
      return "text " + Quoted(typed) + " finds area " + std::to_string(found) + ", expected " +
             std::to_string(expected);
    });
    if (found == 0) {
      typed.pop_back();
    } else {
      CheckJump(list, found);
    }
  }
  return 0;
}

int FuzzPathIndex(const uint8_t* data, size_t size) {
  std::string_view input = AsText(data, size);
  std::string_view text = input.substr(0, input.find('\0'));
  const std::string_view bases = text.size() < input.size() ? input.substr(text.size() + 1) : "";
  // The purge indexes the text a reader gives, which holds no byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  PathIndex index;
  index.Build(text);
  std::vector<LineFields> fields;
  // The line rule is the text reader target's; here the lines only carry fields.
  for (size_t pos = 0; pos < text.size();) {
    const std::string_view line = TextLineAt(text, &pos);
    fields.push_back({AreaPath(line), std::string(LinePathView(line))});
    for (std::string& field : fields.back()) UpperString(field);
  }
  Require(index.lines() == fields.size(), "the index counts other lines than the text holds");
  for (std::string_view base : Pieces(bases, '\0')) CheckHolding(index, fields, std::string(base));
  // Pieces of the fields themselves, so that most lookups find a line.
  for (size_t i = 0; i < fields.size() && i < 8; ++i) {
    for (const std::string& field : fields[i]) {
      CheckHolding(index, fields, field.substr(field.size() / 3, field.size() / 2));
    }
  }
  return 0;
}

}  // namespace zelvane
