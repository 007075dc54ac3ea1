/*
 * Adds three signals to the blocked mask, then puts the saved mask back, so that holds can nest.
 */
#include "platform/held_signals.h"

namespace zelvane {

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigprocmask(SIG_BLOCK, &held, &old_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace zelvane
