#include "selector/quick_find.h"

#include <algorithm>

#include "echoarea/area_line.h"
#include "run/prompt.h"
#include "selector/area_info.h"
#include "selector/bulk_marks.h"
#include "selector/keys.h"
#include "selector/status_row.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// A value the key table does nothing with.
constexpr uint8_t kNoCommand = 0;

// Letters of code page 866 beyond ASCII: Cyrillic, Ё and the Ukrainian ones.
bool IsCp866Letter(uint8_t key) {
  return (key >= 0x80 && key <= 0xaf) || (key >= 0xe0 && key <= 0xf7);
}

// Space marks an area whatever the setting, so it is no text here.
bool IsPrintable(uint8_t key) { return key > ' ' && key != 127; }

// Row 25 holds something of ours that a message must not mix with.
bool StatusRowInUse(const RunState& run) {
  return run.quick_find_flag || run.area_info_flag || run.mark_keys_flag;
}

void ShowWaitingRow(RunState& run, const ListState& list, const TypeAhead& typed) {
  if (!typed.text.empty()) {
    ShowStatus(run, "Find: " + typed.text, kWhite);
  } else if (run.area_info_flag) {
    ShowAreaInfo(run, list);
  } else if (run.mark_keys_flag) {
    ShowStatus(run, MarkKeysRow(list), kLightGrey);
  } else if (run.quick_find_flag) {
    ClearStatusRow(run);
  }
}

void FirstArea(ListState& list) {
  if (list.list_count == 0) return;
  list.top_index = 1;
  list.cursor_index = 1;
}

void LastArea(ListState& list) {
  if (list.list_count == 0) return;
  list.top_index = static_cast<uint16_t>(LastTop(list));
  list.cursor_index = list.list_count;
}

void TypeChar(RunState& run, ListState& list, TypeAhead& typed, char c) {
  typed.text += c;
  int found = FindArea(run, list, typed.text);
  if (found == 0) {
    typed.text.pop_back();
    return Beep(run);
  }
  JumpTo(list, found);
}

}  // namespace

bool IsFindChar(uint8_t key) {
  return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
         IsCp866Letter(key) ||
         std::string_view("._-!&+").find(static_cast<char>(key)) != std::string_view::npos;
}

int FindArea(const RunState& run, const ListState& list, std::string_view text) {
  std::string wanted;
  // A letter the files' set lacks starts no tag.
  if (!run.charset.FromCells(text, &wanted)) return 0;
  const Folding& folding = run.charset.folding();
  folding.Fold(wanted);
  std::string tag;
  for (int i = 1; i <= list.list_count; ++i) {
    const std::string_view whole = AreaTagView(run.area_list[i - 1].line);
    if (whole.size() < wanted.size()) continue;
    // Folding keeps lengths: the folded head is the head of the folded tag.
    tag.assign(whole.substr(0, wanted.size()));
    folding.Fold(tag);
    if (tag == wanted) return i;
  }
  return 0;
}

void JumpTo(ListState& list, int index) {
  list.cursor_index = static_cast<uint16_t>(index);
  if (index < list.top_index || index > list.top_index + list.page_rows - 1) {
    list.top_index = static_cast<uint16_t>(std::min(index, LastTop(list)));
  }
}

uint8_t ReadListKey(RunState& run, const ListState& list, TypeAhead& typed) {
  Console& console = run.console;
  ShowWaitingRow(run, list, typed);
  if (!run.list_warning.empty()) {
    ShowStatus(run,
               std::string_view(run.list_warning).substr(0, static_cast<size_t>(MessageWidth(run))),
               kLightRed);
  }
  if (!typed.text.empty()) {
    long left = typed.last_key_ms + kTypeAheadMs - console.NowMs();
    if (left < 0 || !console.WaitForKey(static_cast<int>(left))) {
      typed.text.clear();
      ShowWaitingRow(run, list, typed);
    }
  }
  uint8_t key = console.ReadKey();
  typed.last_key_ms = console.NowMs();
  if (!run.list_warning.empty()) {
    run.list_warning.clear();
    ClearStatusRow(run);
  }
  return key;
}

bool QuickFindKey(RunState& run, ListState& list, TypeAhead& typed, bool extended) {
  if (run.quick_find_flag) {
    if (!extended && IsFindChar(list.last_key)) {
      TypeChar(run, list, typed, static_cast<char>(list.last_key));
      return true;
    }
    typed.text.clear();
  }
  if (StatusRowInUse(run)) ClearStatusRow(run);
  if (run.quick_find_flag && extended && list.last_key == kScanCtrlHome) {
    FirstArea(list);
    return true;
  }
  if (run.quick_find_flag && extended && list.last_key == kScanCtrlEnd) {
    LastArea(list);
    return true;
  }
  return false;
}

namespace {

uint8_t PlainKeyTableValue(const RunState& run, uint8_t key, bool extended) {
  if (run.quick_find_flag) return extended || !IsPrintable(key) ? key : kNoCommand;
  if (!extended) return key;
  if (key == kScanCtrlHome) return kScanHome;
  if (key == kScanCtrlEnd) return kScanEnd;
  return key;
}

}  // namespace

// The bulk-mark commands come from their own keys only: a typed ? or A, whose
// codes are F5's and F7's scan codes, is none.
uint8_t KeyTableValue(const RunState& run, uint8_t key, bool extended) {
  uint8_t command = BulkMarkCommand(run, key, extended);
  if (command != 0) return command;
  uint8_t value = PlainKeyTableValue(run, key, extended);
  return IsBulkMarkCommand(value) ? kNoCommand : value;
}

}  // namespace zelvane
