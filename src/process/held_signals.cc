/*
 * The constructor adds to the blocked signals and keeps the previous mask for the destructor.
 */
#include "process/held_signals.h"

namespace zelvane {

HeldSignals::HeldSignals(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &old_); }

// Restoring the whole mask, not unblocking the set, lets holds nest: an outer hold's signals stay
// blocked.
HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

sigset_t SignalSet(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : signals) sigaddset(&set, signo);
  return set;
}

sigset_t EndingSignals() { return SignalSet({SIGHUP, SIGINT, SIGTERM}); }

}  // namespace zelvane
