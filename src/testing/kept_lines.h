// Lines kept for as long as the records that view them: a record's LineText
// refers to bytes that outlive it, as the loaded areas file does in a run,
// and tests and benchmarks make their records from strings of their own.
#ifndef ZELVANE_TESTING_KEPT_LINES_H_
#define ZELVANE_TESTING_KEPT_LINES_H_

#include <deque>
#include <string>
#include <utility>

#include "text/line_text.h"

namespace zelvane {

class KeptLines {
 public:
  LineText Keep(std::string line) {
    // A deque moves no line it holds when it grows, so every view stays valid.
    lines_.push_back(std::move(line));
    return LineText::ViewOf(lines_.back());
  }

 private:
  std::deque<std::string> lines_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_KEPT_LINES_H_
