// Bulk marks of the list screen (MarkKeys Yes): marking and unmarking by a
// pattern typed on row 25, inverting every mark, unmarking all. A pattern is
// blank-separated words; a word is a tag with * and ? wildcards, or a link
// address (2:5020/52, 5020/52, 5020/52.0) that the area's line names after
// its path.
#ifndef ZELVANE_SELECTOR_BULK_MARKS_H_
#define ZELVANE_SELECTOR_BULK_MARKS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "selector/list_screen.h"

namespace zelvane {

// A FidoNet address; kAnyZone where the text gave no zone.
constexpr long kAnyZone = -1;
struct NodeAddress {
  long zone = kAnyZone;
  long net = 0;
  long node = 0;
  long point = 0;
};

// "zone:net/node.point" with the zone and the point optional, digits only.
bool ParseAddress(std::string_view word, NodeAddress* out);
// * stands for any run of characters, ? for any one (a UTF-8 sequence whole);
// case folded as QuickFind folds.
bool TagMatches(std::string_view pattern, std::string_view tag,
                const Folding& folding = Cp866Folding());
// Whether a link word after the line's path names the address. Option words
// (the -p address among them) are no links; a link may be written short, as
// the node, net/node or .point of the link before it. A missing zone on either
// side matches any zone.
bool LinksName(std::string_view line, const NodeAddress& wanted);
// Whether any word of the pattern matches the area line.
bool AreaMatches(std::string_view pattern, std::string_view line,
                 const Folding& folding = Cp866Folding());

// The bulk-mark command of a key (kScanF5 to kScanF8), 0 for none: F5 to F8,
// or Ctrl-K, Ctrl-U, Ctrl-R and Ctrl-N, and only with MarkKeys Yes.
uint8_t BulkMarkCommand(const RunState& run, uint8_t key, bool extended);
bool IsBulkMarkCommand(uint8_t value);
// Acts on a command of BulkMarkCommand: F5 asks "Mark: ", F6 "Unmark: ",
// F7 inverts every mark, F8 unmarks all. A pattern that matches no area beeps.
void BulkMarkKey(RunState& run, ListState& list, uint8_t command);
// Row 25 while the loop waits and nothing else uses it: the count and the keys.
std::string MarkKeysRow(const ListState& list);

}  // namespace zelvane

#endif  // ZELVANE_SELECTOR_BULK_MARKS_H_
