// Holds back the signals that end the program while a change on disk that
// belongs together is made: the replace of the areas file and the erasing of
// the deleted areas' bases. A signal that came meanwhile takes effect when
// the hold ends.
#ifndef ZELVANE_PLATFORM_HELD_SIGNALS_H_
#define ZELVANE_PLATFORM_HELD_SIGNALS_H_

#include <signal.h>

namespace zelvane {

class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_HELD_SIGNALS_H_
