#include "purge/echo_listing.h"

#include <algorithm>

#include "echoarea/message_base.h"
#include "platform/files.h"
#include "text/upper.h"

namespace zelvane {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
  });
}

bool Yields(std::string_view name, std::string_view ext) {
  if (name.find_first_of("\\/") != std::string_view::npos) return false;
  const size_t last = name.rfind('.');
  return last != std::string_view::npos && SameIgnoringAsciiCase(name.substr(last + 1), ext);
}

}  // namespace

bool EchoListing::List(Files& files, const std::string& echo) {
  names_.clear();
  folded_.clear();
  return !echo.empty() && files.ListDirectory(echo + "\\", &names_);
}

std::vector<const std::string*> EchoListing::Yielded(std::string_view ext) const {
  std::vector<const std::string*> found;
  for (const std::string& name : names_) {
    if (Yields(name, ext)) found.push_back(&name);
  }
  // In name order, so that a run (and its debug questions) can be foreseen.
  std::sort(found.begin(), found.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  return found;
}

std::vector<std::string> EchoListing::FilesOf(std::string_view stem) {
  if (folded_.empty() && !names_.empty()) {
    folded_.resize(names_.size());
    for (uint32_t i = 0; i < folded_.size(); ++i) folded_[i] = i;
    std::stable_sort(folded_.begin(), folded_.end(), [this](uint32_t a, uint32_t b) {
      return LessIgnoringAsciiCase(names_[a], names_[b]);
    });
  }
  std::vector<std::string> files;
  std::string wanted;
  for (const char* ext : kBaseExtensions) {
    wanted.assign(stem).append(".").append(ext);
    const auto first = std::lower_bound(
        folded_.begin(), folded_.end(), wanted,
        [this](uint32_t i, const std::string& w) { return LessIgnoringAsciiCase(names_[i], w); });
    const auto last = std::upper_bound(
        first, folded_.end(), wanted,
        [this](const std::string& w, uint32_t i) { return LessIgnoringAsciiCase(w, names_[i]); });
    if (first == last) continue;
    auto exact = std::find_if(first, last,
                              [&](uint32_t i) { return names_[i] == wanted; });
    files.push_back(names_[exact != last ? *exact : *first]);
  }
  return files;
}

}  // namespace zelvane
