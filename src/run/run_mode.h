// The run's mode: debug (nothing on disk changes without asking) and secure
// (no backup could be made, which only the list's label shows). They combine:
// a debug run whose backup was refused would be both.
#ifndef ZELVANE_RUN_RUN_MODE_H_
#define ZELVANE_RUN_RUN_MODE_H_

namespace zelvane {

struct RunMode {
  bool debug = false;
  bool secure = false;

  constexpr bool operator==(const RunMode& o) const {
    return debug == o.debug && secure == o.secure;
  }
  constexpr bool operator!=(const RunMode& o) const { return !(*this == o); }
};

constexpr RunMode kNormalMode{};
constexpr RunMode kSecureMode{false, true};
constexpr RunMode kDebugMode{true, false};

// Both modes' marks: kDebugMode + kSecureMode is a secure debug run.
constexpr RunMode operator+(RunMode a, RunMode b) {
  return {a.debug || b.debug, a.secure || b.secure};
}

}  // namespace zelvane

#endif  // ZELVANE_RUN_RUN_MODE_H_
