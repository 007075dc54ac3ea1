// The program's version and the banners that show it.
#ifndef ZELVANE_RUN_BANNER_H_
#define ZELVANE_RUN_BANNER_H_

#include <string>

namespace zelvane {

constexpr const char* kVersion = "0.22";

// "Zelvane 0.22": the closing banner, and what --version prints.
std::string VersionLine();
// The version line with the tosser's name beside it, as every run starts.
std::string StartBanner();

}  // namespace zelvane

#endif  // ZELVANE_RUN_BANNER_H_
