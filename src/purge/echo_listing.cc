#include "purge/echo_listing.h"

#include <algorithm>

#include "echoarea/message_base.h"
#include "fs/files.h"
#include "text/upper.h"

namespace zelvane {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the name in lower case: names equal ignoring ASCII case meet.
uint32_t HashIgnoringAsciiCase(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 16777619u;
  return hash;
}

// The extension, and then no separator in the name: the cheap test first,
// over tens of thousands of names a search.
bool Yields(std::string_view name, std::string_view ext) {
  return MessageBase::HasExtension(name, ext) &&
         name.find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

bool EchoListing::List(Files& files, const std::string& echo) {
  names_.Clear();
  slots_.clear();
  next_.clear();
  hashes_.clear();
  const bool listed = !echo.empty() && files.ListDirectory(echo + "\\", &names_);
  gone_.assign(names_.size(), false);
  return listed;
}

std::vector<std::string_view> EchoListing::Yielded(std::string_view ext) const {
  std::vector<std::string_view> found;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!gone_[i] && Yields(names_[i], ext)) found.push_back(names_[i]);
  }
  // In name order, so that a run (and its debug questions) can be foreseen.
  std::sort(found.begin(), found.end());
  return found;
}

uint32_t* EchoListing::Slot(std::string_view name, uint32_t hash) {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    uint32_t& slot = slots_[at];
    if (slot == kNoEntry || (hashes_[slot] == hash && SameIgnoringAsciiCase(names_[slot], name))) {
      return &slot;
    }
  }
}

void EchoListing::IndexIgnoringCase() {
  // At most four fifths full, so that a probe ends soon.
  size_t size = 1;
  while (size < names_.size() + names_.size() / 4 + 1) size *= 2;
  slots_.assign(size, kNoEntry);
  next_.assign(names_.size(), kNoEntry);
  hashes_.resize(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) hashes_[i] = HashIgnoringAsciiCase(names_[i]);
  // From the last entry back, each put before those met: every chain runs
  // in the folder's order.
  for (auto i = static_cast<uint32_t>(names_.size()); i-- > 0;) {
    uint32_t* slot = Slot(names_[i], hashes_[i]);
    next_[i] = *slot;
    *slot = i;
  }
}

void EchoListing::FilesOf(std::string_view stem, std::string_view folder,
                          std::vector<std::string>* paths, std::vector<uint32_t>* entries) {
  if (slots_.empty()) IndexIgnoringCase();
  size_t count = 0;
  std::string wanted;
  for (const char* ext : MessageBase::Extensions()) {
    MessageBase::AssignFile(stem, ext, &wanted);
    uint32_t pick = kNoEntry;
    for (uint32_t i = *Slot(wanted, HashIgnoringAsciiCase(wanted)); i != kNoEntry; i = next_[i]) {
      if (gone_[i]) continue;
      if (pick == kNoEntry) pick = i;
      if (names_[i] == wanted) {
        pick = i;
        break;
      }
    }
    if (pick == kNoEntry) continue;
    // The strings kept from the last base are filled again, not made anew.
    if (paths->size() <= count) paths->emplace_back();
    (*paths)[count++].assign(folder).append("\\").append(names_[pick]);
    entries->resize(count);
    entries->back() = pick;
  }
  paths->resize(count);
  entries->resize(count);
}

}  // namespace zelvane
