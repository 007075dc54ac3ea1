/*
 * Builds the scratch folder and drives the program inside the test process. A Node passes its
 * files, heap and console to the program or to one command, and gathers what was printed as
 * strings. The other helpers prepare settings, queue keys and turn screens, transcripts and line
 * lists into values a test can compare. Settings tables must exist before their values are set,
 * which fixes the order in UseDefaultSettings.
 */
#include "testing/fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "commands/commands.h"
#include "main/run.h"
#include "run/startup.h"

namespace zelvane {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelvane-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so the second test keeps a link from changing the permissions of
    // a folder outside this one. The change comes before the iterator steps on, while it can still
    // open the folder and descend.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a symbolic link that leads nowhere still counts as
  // existing.
  return ::lstat(path.c_str(), &st) == 0;
}

void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

int Node::Run(const std::vector<std::string>& args) { return RunOn(console, args); }

int Node::RunOn(Console& other, const std::vector<std::string>& args) {
  // The errors as a string: the program's own way, which sets up no stream.
  std::string text;
  const int code = RunZelvane(args, other, files, heap, &text);
  // Appended, so the errors of several runs on one node add up in err.
  err << text << std::flush;
  return code;
}

int Node::Command(const std::vector<std::string>& args, std::string* out, std::string* messages) {
  std::ostringstream out_stream;
  std::ostringstream err_stream;
  int status = RunCommand(args, files, heap, out_stream, err_stream);
  *out = out_stream.str();
  *messages = err_stream.str();
  return status;
}

std::vector<std::string> Node::Screen() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) rows.push_back(console.screen().RowText(r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

void UseDefaultSettings(RunState& run, const std::string& areas_path) {
  CreateSettingsTables(run);
  // The defaults go in first; the path set after the loop would otherwise be overwritten by its
  // own reset.
  for (const SettingDef& s : kSettings) run.settings_table->ResetValue(s.index);
  run.settings_table->SetValue(kSettingSquish, areas_path);
  run.areas_file = KnowAreasFile(run.files, areas_path);
}

void TypeDeleteArea(ScriptedConsole& console, int row) {
  // The list starts on row 1, so row 3 takes two Downs. Each extended key is two values: 4 for the
  // Downs, 1 for Space, 2 for Del and 2 for y and Esc make 9.
  for (int i = 1; i < row; ++i) console.Extended(kScanDown);
  console.Type(" ");
  console.Extended(kScanDel);
  // The answer comes once the question is up.
  console.Pause(1);
  console.Type("y\x1b");
}

std::vector<std::string> TranscriptLines(const ScriptedConsole& console) {
  std::vector<std::string> lines;
  const std::string& text = console.transcript();
  size_t start = 0;
  // Each pass takes the text up to the next line end: "a\n\nb" gives "a", "" and, after the loop,
  // "b". A text that ends in a line end adds no empty last line.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string Lf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace zelvane
