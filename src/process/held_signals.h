// Holds back signals while it lives: a signal that comes meanwhile takes
// effect when the hold ends. The run holds back the ending signals while a
// change on disk that belongs together is made (the replace of the areas
// file and the erasing of the deleted areas' bases); the terminal code holds
// back its own around the writes its handlers must know of.
#ifndef ZELVANE_PROCESS_HELD_SIGNALS_H_
#define ZELVANE_PROCESS_HELD_SIGNALS_H_

#include <signal.h>

#include <initializer_list>

namespace zelvane {

class HeldSignals {
 public:
  explicit HeldSignals(const sigset_t& signals);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

sigset_t SignalSet(std::initializer_list<int> signals);
// SIGHUP, SIGINT and SIGTERM: the ways a run is ended from outside that may
// wait for its change on disk to be whole.
sigset_t EndingSignals();

}  // namespace zelvane

#endif  // ZELVANE_PROCESS_HELD_SIGNALS_H_
