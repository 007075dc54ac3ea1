#include "purge/echo_listing.h"

#include <algorithm>

#include "echoarea/message_base.h"
#include "fs/dos_path.h"
#include "fs/files.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// FNV-1a of the name in upper case: names equal ignoring ASCII case meet.
uint32_t HashIgnoringAsciiCase(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ AsciiUpper(static_cast<uint8_t>(c))) * 16777619u;
  return hash;
}

// Which base extension the name has, letter case aside, and then no
// separator in the name: the cheap test first, over tens of thousands of
// names a listing.
uint8_t KindOf(std::string_view name, uint8_t none) {
  const std::vector<const char*>& exts = MessageBase::Extensions();
  for (size_t k = 0; k < exts.size(); ++k) {
    if (MessageBase::HasExtension(name, exts[k])) {
      return FirstSeparator(name) == std::string_view::npos ? static_cast<uint8_t>(k) : none;
    }
  }
  return none;
}

}  // namespace

bool EchoListing::List(Files& files, const std::string& echo) {
  names_.Clear();
  bases_.clear();
  base_count_ = 0;
  next_.clear();
  const bool listed = !echo.empty() && files.ListDirectory(echo + "\\", &names_);
  kinds_.resize(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) kinds_[i] = KindOf(names_[i], kNoKind);
  gone_.assign(names_.size(), false);
  return listed;
}

std::vector<EchoListing::Entry> EchoListing::Yielded(std::string_view ext) const {
  const std::vector<const char*>& exts = MessageBase::Extensions();
  size_t kind = 0;
  while (kind < exts.size() && !SameIgnoringAsciiCase(exts[kind], ext)) ++kind;
  std::vector<Entry> found;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (kinds_[i] == kind && !gone_[i]) found.push_back({names_[i], static_cast<uint32_t>(i)});
  }
  // In name order, so that a run (and its debug questions) can be foreseen.
  std::sort(found.begin(), found.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return found;
}

EchoListing::Base* EchoListing::Slot(std::string_view stem, uint32_t hash) {
  const size_t mask = bases_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Base& base = bases_[at];
    if (base.first == kNoEntry ||
        (base.hash == hash && SameIgnoringAsciiCase(MessageBase::Stem(names_[base.first]), stem))) {
      return &base;
    }
  }
}

void EchoListing::Grow() {
  std::vector<Base> old(bases_.size() * 2);
  old.swap(bases_);
  const size_t mask = bases_.size() - 1;
  for (const Base& base : old) {
    if (base.first == kNoEntry) continue;
    size_t at = base.hash & mask;
    while (bases_[at].first != kNoEntry) at = (at + 1) & mask;
    bases_[at] = base;
  }
}

void EchoListing::IndexBases() {
  // Grown as bases are found, kept at most four fifths full: most names of
  // a node's folder share their base with a few others.
  bases_.assign(64, Base());
  next_.assign(names_.size(), kNoEntry);
  // From the last entry back, each put before those met: every base's
  // entries run in the folder's order.
  size_t last = 0;  // the slot of the entry put last
  for (auto i = static_cast<uint32_t>(names_.size()); i-- > 0;) {
    if (kinds_[i] == kNoKind) continue;
    const std::string_view stem = MessageBase::Stem(names_[i]);
    // A base's files mostly lie side by side in the folder's order (made
    // one after the other): the base of the entry put last needs no look-up.
    Base* base = &bases_[last];
    if (base->first != i + 1 || !SameIgnoringAsciiCase(MessageBase::Stem(names_[i + 1]), stem)) {
      const uint32_t hash = HashIgnoringAsciiCase(stem);
      base = Slot(stem, hash);
      if (base->first == kNoEntry) {
        if ((base_count_ + 1) * 5 > bases_.size() * 4) {
          Grow();
          base = Slot(stem, hash);
        }
        ++base_count_;
        base->hash = hash;
        base->last = i;
      }
    }
    next_[i] = base->first;
    base->first = i;
    last = static_cast<size_t>(base - bases_.data());
  }
  for (const Base& base : bases_) {
    if (base.first != kNoEntry) next_[base.last] = base.first | kBackToFirst;
  }
}

void EchoListing::FilesOf(uint32_t entry, std::string_view folder, std::vector<std::string>* paths,
                          std::vector<uint32_t>* entries) {
  if (bases_.empty()) IndexBases();
  const std::string_view stem = MessageBase::Stem(names_[entry]);
  uint32_t first = entry;
  while ((next_[first] & kBackToFirst) == 0) first = next_[first];
  first = next_[first] & ~kBackToFirst;
  // The base's entries in the folder's order, `visit` taking each.
  const auto each = [this, first](auto visit) {
    for (uint32_t i = first;; i = next_[i]) {
      visit(i);
      if ((next_[i] & kBackToFirst) != 0) break;
    }
  };
  const std::vector<const char*>& exts = MessageBase::Extensions();
  // For each extension the first entry of the base in the folder's order,
  // and whether another one has it too (in another case).
  std::vector<uint32_t>& pick = pick_;
  std::vector<bool>& crowded = crowded_;
  pick.assign(exts.size(), kNoEntry);
  crowded.assign(exts.size(), false);
  each([&](uint32_t i) {
    if (gone_[i]) return;
    const uint8_t kind = kinds_[i];
    if (pick[kind] == kNoEntry) {
      pick[kind] = i;
    } else {
      crowded[kind] = true;
    }
  });
  size_t count = 0;
  std::string wanted;
  entries->clear();
  for (size_t kind = 0; kind < exts.size(); ++kind) {
    if (pick[kind] == kNoEntry) continue;
    // Of several, the very spelling asked for where it is listed.
    if (crowded[kind]) {
      MessageBase::AssignFile(stem, exts[kind], &wanted);
      each([&](uint32_t i) {
        if (!gone_[i] && kinds_[i] == kind && names_[i] == wanted) pick[kind] = i;
      });
    }
    // The strings kept from the last base are filled again, not made anew.
    if (paths->size() <= count) paths->emplace_back();
    (*paths)[count++].assign(folder).append("\\").append(names_[pick[kind]]);
    entries->push_back(pick[kind]);
  }
  paths->resize(count);
}

}  // namespace zelvane
