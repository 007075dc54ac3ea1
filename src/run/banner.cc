#include "run/banner.h"

namespace zelvane {

std::string VersionLine() { return std::string("Zelvane ") + kVersion; }

// Kept on purpose: "Tessil 0.2" is part of the banner operators know, not a
// version of anything this program uses.
std::string StartBanner() { return VersionLine() + " + Tessil 0.2"; }

}  // namespace zelvane
