#include "fuzz/fuzz_targets.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "echoarea/area_line.h"
#include "fs/files.h"
#include "fs/text_reader.h"
#include "fuzz/fuzz_support.h"
#include "keywords/keyword_table.h"
#include "process/heap.h"
#include "process/run_exit.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "terminal/console.h"
#include "terminal/key_decoder.h"
#include "testing/area_fields.h"
#include "testing/file_probes.h"
#include "text/upper.h"

namespace zelvane {

const FuzzTarget kFuzzTargets[kFuzzTargetCount] = {
    {"keyword_reader", FuzzKeywordReader},
    {"text_reader", FuzzTextReader},
    {"area_line", FuzzAreaLine},
    {"key_decoder", FuzzKeyDecoder},
    {"drives", FuzzDrives},
    {"quick_find", FuzzQuickFind},
    {"path_index", FuzzPathIndex},
    {"command_line", FuzzCommandLine},
    {"rewrite", FuzzRewrite},
    {"bulk_marks", FuzzBulkMarks},
    {"purge_names", FuzzPurgeNames},
    {"charset_round_trip", FuzzCharsetRoundTrip},
    {"trash_moves", FuzzTrashMoves},
    {"debug_screen", FuzzDebugScreen},
};

namespace {

// --- keyword reader ---

// The value a read must give the entry: that of the last line starting with
// its keyword, or the default when none does. `joined` is the lines joined,
// folded as the table folds: a keyword it does not hold starts no line.
std::string ExpectedValue(const KeywordEntry& entry, bool fold, const Lines& lines,
                          std::string_view joined) {
  std::string value = entry.default_value;
  const std::string& keyword = entry.keyword;
  if (keyword.empty() || joined.find(keyword) == std::string_view::npos) return value;
  const auto starts_with_keyword = [&](std::string_view line) {
    if (line.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
      const auto c = static_cast<uint8_t>(line[i]);
      if ((fold ? UpperChar(c) : c) != static_cast<uint8_t>(keyword[i])) return false;
    }
    return true;
  };
  for (std::string_view line : lines.text) {
    if (!starts_with_keyword(line)) continue;
    size_t start = line.find_first_not_of(' ', keyword.size());
    value = start == std::string::npos ? "" : std::string(line.substr(start, entry.max_length));
  }
  return value;
}

// `case_insensitive`: as the table was created.
void CheckTable(const KeywordTableRef& table, bool case_insensitive, const char* name,
                const Lines& lines) {
  Require(table != nullptr, [&] { return std::string(name) + ": table not created"; });
  std::string joined;
  for (std::string_view line : lines.text) joined.append(line).append("\n");
  if (case_insensitive) UpperString(joined);
  for (const KeywordEntry& entry : table->entries()) {
    auto where = [&] { return std::string(name) + " " + Quoted(entry.keyword); };
    Require(!entry.not_yet_read,
            [&] { return where() + ": still not read after a complete read"; });
    std::string expected = ExpectedValue(entry, case_insensitive, lines, joined);
    Require(entry.value == expected, [&] {
      return where() + ": value " + Quoted(entry.value) + ", expected " + Quoted(expected);
    });
    if (entry.value != entry.default_value) {
      Require(entry.value.size() <= entry.max_length,
              [&] { return where() + ": value longer than its limit"; });
      Require(entry.value.empty() || entry.value[0] != ' ',
              [&] { return where() + ": value starts with a blank"; });
    }
  }
}

std::vector<std::string> Values(const KeywordTableRef& table) {
  std::vector<std::string> values;
  for (const KeywordEntry& entry : table->entries()) values.push_back(entry.value);
  return values;
}

void ReadBothTables(RunState& run, const Lines& lines) {
  Require(ReadKeywordFile(run.settings_table, kControlFile, run.files) == kReadOk,
          "settings: a readable file did not read");
  CheckTable(run.settings_table, false, "settings", lines);
  Require(ReadKeywordFile(run.area_file_table, kControlFile, run.files) == kReadOk,
          "AreaFile: a readable file did not read");
  CheckTable(run.area_file_table, true, "AreaFile", lines);

  // A second read of the same file finds the same lines and applies no
  // defaults, so nothing may change. Asked of a text of an odd number of lines:
  // a read is a third of the target's time, and the rule needs no more.
  if (lines.text.size() % 2 == 1) {
    std::vector<std::string> before = Values(run.settings_table);
    Require(ReadKeywordFile(run.settings_table, kControlFile, run.files) == kReadOk,
            "settings: the second read failed");
    Require(Values(run.settings_table) == before, "settings: a second read changed a value");
  }

  uint8_t first_chars = PathFirstCharsFrom(run.Setting(kSettingPathFirstChars));
  Require(first_chars >= 3 && first_chars <= 44, "PathFirstChars outside 3..44");
}

// --- text reader ---

// Reads every line, by view or by copy, and checks each against the model
// as it comes: no line is kept. A line equal to the model's holds no line
// end, nor a character 26 that ends the text.
void CheckReadAll(TextReader& reader, bool by_view, const Lines& expected, const char* how) {
  std::string copy;
  std::string_view line;
  size_t count = 0;
  while (by_view ? reader.NextView(&line) : NextLine(reader, &copy)) {
    if (!by_view) line = copy;
    Require(count < expected.text.size(), [&] {
      return std::string(how) + ": more than the " + std::to_string(expected.text.size()) +
             " lines expected";
    });
    Require(line == expected.text[count], [&] {
      return std::string(how) + ": line " + std::to_string(count + 1) + " is " + Quoted(line) +
             ", expected " + Quoted(expected.text[count]);
    });
    ++count;
  }
  Require(!reader.end_test_failed(), "end-of-file test failed");
  Require(!reader.failed(), "line read failed");
  Require(count == expected.text.size(), [&] {
    return std::string(how) + ": " + std::to_string(count) + " lines, expected " +
           std::to_string(expected.text.size());
  });
}

// --- area line ---

// The line as the field rules see it: a tab is a blank.
std::string TabsAsBlanks(std::string_view line) {
  std::string spaced(line);
  for (char& c : spaced) {
    if (c == '\t') c = ' ';
  }
  return spaced;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while ((pos = line.find_first_not_of(' ', pos)) != std::string_view::npos) {
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void CheckSplit(std::string_view line) {
  // A line that starts with a blank has an empty first word, so the tag is
  // the first word found; otherwise the second.
  const std::string spaced = TabsAsBlanks(line);
  std::vector<std::string_view> words = Words(spaced);
  size_t tag_at = !spaced.empty() && spaced[0] == ' ' ? 0 : 1;
  std::string tag = words.size() > tag_at ? std::string(words[tag_at]) : "";
  std::string path = words.size() > tag_at + 1 ? std::string(words[tag_at + 1]) : "";

  AreaFields fields = SplitAreaLine(line);
  Require(fields.ok == !fields.tag.empty(), "tag empty although the split worked, or the reverse");
  Require(fields.ok || fields.path.empty(), "a path from a failed split");
  Require(fields.tag.find_first_of(" \t") == std::string::npos,
          [&] { return "tag " + Quoted(fields.tag) + " holds a blank"; });
  Require(fields.path.find_first_of(" \t") == std::string::npos,
          [&] { return "path " + Quoted(fields.path) + " holds a blank"; });
  Require(fields.tag == tag,
          [&] { return "tag " + Quoted(fields.tag) + ", expected " + Quoted(tag); });
  Require(fields.path == path,
          [&] { return "path " + Quoted(fields.path) + ", expected " + Quoted(path); });

  Require(AreaTag(line) == fields.tag, "AreaTag differs from the split");
  Require(AreaPath(line) == fields.path, "AreaPath differs from the split");
  std::string_view tag_view = AreaTagView(line);
  std::string_view path_view = AreaPathView(line);
  Require(tag_view == fields.tag && Inside(tag_view, line), "AreaTagView differs from the split");
  Require(path_view == fields.path && Inside(path_view, line),
          "AreaPathView differs from the split");
}

void CheckAddress(std::string_view line) {
  std::string address = AreaAddress(line);
  Require(address.size() >= 14, "address column shorter than 14");
  std::string word;
  const std::string spaced = TabsAsBlanks(line);
  size_t at = spaced.find(" -p");
  if (at != std::string_view::npos) {
    std::string_view rest = std::string_view(spaced).substr(at + 3);
    word = std::string(rest.substr(0, rest.find(' ')));
  }
  std::string expected = word;
  if (expected.size() < 14) expected.resize(14, ' ');
  Require(address == expected,
          [&] { return "address " + Quoted(address) + ", expected " + Quoted(expected); });
}

void CheckStatus(std::string_view line) {
  const std::string status = StatusWord(AreaStatus(line));
  bool pass = TabsAsBlanks(line).find(" -0 ") != std::string::npos;
  Require(status == (pass ? "Pass" : "Here"), [&] { return "status " + Quoted(status); });
}

// --- key decoder ---

bool KnownScan(uint8_t value) {
  return std::find(std::begin(kScanCodes), std::end(kScanCodes), value) != std::end(kScanCodes);
}

// What went into the decoder: a byte, or the timeout.
constexpr int kTimedOut = -1;

// Checks the keys that one step (a byte or the timeout) brought out. An
// extended 0 comes with a known scan code in the same step. An Esc key may
// come out only for an Esc byte that no sequence went on from, so in the step
// right after that byte, unless the step's byte opens a sequence.
void CheckStep(const std::vector<uint8_t>& keys, size_t from, int previous, int event) {
  size_t esc_keys = 0;
  for (size_t i = from; i < keys.size(); ++i) {
    if (keys[i] == kEsc) ++esc_keys;
    if (keys[i] != 0) continue;
    Require(i + 1 < keys.size(), "an extended 0 with no scan code after it");
    Require(KnownScan(keys[i + 1]), [&] {
      return "an extended 0 followed by " + std::to_string(keys[i + 1]) + ", no known scan code";
    });
    ++i;  // the scan code is not a key of its own
  }
  bool lone_esc = previous == kEsc && event != '[' && event != 'O';
  Require(esc_keys <= (lone_esc ? 1 : 0), [&] {
    return std::to_string(esc_keys) + " Esc keys after " + std::to_string(previous) + " then " +
           std::to_string(event) + ": an Esc from inside a sequence";
  });
}

// The key sequences of the terminals the manual names, each with the key it
// is: xterm in both cursor modes and with Ctrl, VT220, rxvt, the Linux
// console, PuTTY; and plain bytes.
struct KnownSequence {
  const char* bytes;
  uint8_t scan;  // 0 for the plain key `key`
  uint8_t key;
};
const KnownSequence kKnownSequences[] = {
    {"\x1b[A", kScanUp, 0},
    {"\x1b[B", kScanDown, 0},
    {"\x1b[C", kScanRight, 0},
    {"\x1b[D", kScanLeft, 0},
    {"\x1bOA", kScanUp, 0},
    {"\x1bOB", kScanDown, 0},
    {"\x1bOC", kScanRight, 0},
    {"\x1bOD", kScanLeft, 0},
    {"\x1b[H", kScanHome, 0},
    {"\x1b[F", kScanEnd, 0},
    {"\x1bOH", kScanHome, 0},
    {"\x1bOF", kScanEnd, 0},
    {"\x1b[1;5H", kScanCtrlHome, 0},
    {"\x1b[1;5F", kScanCtrlEnd, 0},
    {"\x1b[1;2A", kScanUp, 0},
    {"\x1b[1;5B", kScanDown, 0},
    {"\x1b[1~", kScanHome, 0},
    {"\x1b[2~", kScanIns, 0},
    {"\x1b[3~", kScanDel, 0},
    {"\x1b[4~", kScanEnd, 0},
    {"\x1b[5~", kScanPgUp, 0},
    {"\x1b[6~", kScanPgDn, 0},
    {"\x1b[1;5~", kScanCtrlHome, 0},
    {"\x1b[4;5~", kScanCtrlEnd, 0},
    {"\x1b[15~", kScanF5, 0},
    {"\x1b[17~", kScanF6, 0},
    {"\x1b[18~", kScanF7, 0},
    {"\x1b[19~", kScanF8, 0},
    {"\x1b[7~", kScanHome, 0},
    {"\x1b[8~", kScanEnd, 0},
    {"\x1b[7^", kScanCtrlHome, 0},
    {"\x1b[8^", kScanCtrlEnd, 0},
    {"\x1b[a", kScanUp, 0},
    {"\x1bOa", kScanUp, 0},
    {"\x1b[2$", kScanIns, 0},
    {"\x1b[[E", kScanF5, 0},
    {"\x1bOT", kScanF5, 0},
    {"\x1bOU", kScanF6, 0},
    {"\x1bOV", kScanF7, 0},
    {"\x1bOW", kScanF8, 0},
    {"a", 0, 'a'},
    {"Z", 0, 'Z'},
    {" ", 0, ' '},
    {"\r", 0, 13},
    {"\x7f", 0, 8},
    {"\x0b", 0, 11},
};

// The folder of the readers' input file, and the files over it, made once.
struct ReaderScratch {
  ScratchFolder folder;
  Files files{folder.path()};
};

ReaderScratch& Readers() {
  static ReaderScratch scratch;
  return scratch;
}

}  // namespace

int FuzzKeywordReader(const uint8_t* data, size_t size) {
  std::string_view bytes = AsText(data, size);
  Readers().folder.Put(kControlFile, bytes);
  static QuietConsole console;
  Heap heap;
  RunState run(console, Readers().files, heap);
  CreateSettingsTables(run);
  try {
    ReadBothTables(run, ExpectedLines(bytes, Character26::kEndsText));
  } catch (const RunExit& exit) {
    throw FuzzFailure("the read ended the run: " + exit.message);
  }
  FreeKeywordTable(run.settings_table, heap);
  FreeKeywordTable(run.area_file_table, heap);
  return 0;
}

int FuzzTextReader(const uint8_t* data, size_t size) {
  std::string_view bytes = AsText(data, size);
  Readers().folder.Put("input.txt", bytes);
  Files& files = Readers().files;
  for (Character26 character26 : {Character26::kEndsText, Character26::kOrdinary}) {
    Lines expected = ExpectedLines(bytes, character26);
    TextReader reader(character26);
    Require(reader.Open(files, "input.txt"), "a regular file did not open");
    Require(reader.bytes() == bytes, "the bytes read are not the file's");
    CheckReadAll(reader, true, expected, "by view");
    Require(FirstLineEnd(reader.text()) == expected.first_end,
            "line-end style differs from the first met");
    Require(reader.Close(), "close failed");

    // Again through the kept buffer, with copies, and by a name in other case.
    reader.KeepStorage();
    Require(reader.Open(files, "INPUT.TXT"), "the file did not open by its upper-case name");
    CheckReadAll(reader, false, expected, "by copy");
    Require(FirstLineEnd(reader.text()) == expected.first_end,
            "line-end style changed on a second read");
    Require(reader.Close(), "close failed");
  }
  return 0;
}

int FuzzAreaLine(const uint8_t* data, size_t size) {
  std::string_view line = AsText(data, size);
  CheckSplit(line);
  CheckAddress(line);
  CheckStatus(line);
  return 0;
}

int FuzzKeyDecoder(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeyDecoder decoder((data[0] & 1) != 0);
  std::vector<uint8_t> keys;
  int previous = kTimedOut;
  size_t fed = 0;
  auto step = [&](int event) {
    if (event == kTimedOut) {
      decoder.Timeout();
      Require(!decoder.Pending(), "still inside a sequence after the timeout");
    } else {
      decoder.Feed(static_cast<uint8_t>(event));
      ++fed;
    }
    size_t from = keys.size();
    while (decoder.HasKey()) keys.push_back(decoder.NextKey());
    CheckStep(keys, from, previous, event);
    previous = event;
  };
  size_t i = 1;
  while (i < size) {
    uint8_t timeouts = data[i++];
    for (int bit = 0; bit < 8 && i < size; ++bit) {
      step(data[i++]);
      if ((timeouts >> bit) & 1) step(kTimedOut);
    }
  }
  step(kTimedOut);
  // A key needs at least one byte of its own; an extended key is one key.
  size_t count = 0;
  for (size_t k = 0; k < keys.size(); ++k, ++count) {
    if (keys[k] == 0) ++k;
  }
  Require(count <= fed,
          [&] { return std::to_string(count) + " keys from " + std::to_string(fed) + " bytes"; });

  // Known sequences back to back, as the input's bytes pick them: each gives
  // its own key and nothing else.
  KeyDecoder known((data[0] & 1) != 0);
  known.set_function_keys(true);
  std::vector<uint8_t> expected;
  std::string fed_sequences;
  for (size_t k = 1; k < size && k <= 64; ++k) {
    const KnownSequence& sequence = kKnownSequences[data[k] % std::size(kKnownSequences)];
    known.Feed(sequence.bytes);
    fed_sequences += sequence.bytes;
    if (sequence.scan != 0) {
      expected.push_back(0);
      expected.push_back(sequence.scan);
    } else {
      expected.push_back(sequence.key);
    }
  }
  known.Timeout();
  std::vector<uint8_t> got;
  while (known.HasKey()) got.push_back(known.NextKey());
  Require(got == expected, [&] {
    return "the keys of " + Quoted(fed_sequences) + " are not those of their sequences";
  });
  return 0;
}

}  // namespace zelvane
