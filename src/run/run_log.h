// The record of what a run changed, in the file a Log line of zelvane.ctl
// names: one line per event, "2027-01-04 10:12:01 [12345] EVENT", in local
// time. A run that changes nothing writes nothing: its start line waits for
// its first event.
#ifndef ZELVANE_RUN_RUN_LOG_H_
#define ZELVANE_RUN_RUN_LOG_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

struct RunState;

struct RunLog {
  // The file as zelvane.ctl names it; empty for no log.
  std::string file;
  // What the run was given, and when it started, for its start line.
  std::string words;
  long long started_at = 0;
  bool started = false;
  // A line could not be written: that was said, once, and no more are tried.
  bool broken = false;
};

// The words the run was given, and the time it was, for the start line.
void LogStartOf(RunState& run, const std::vector<std::string>& args);
// Whether the log can be written, before the list covers the screen: a log
// that cannot gets the list's warning now (the file is made when missing).
void CheckLog(RunState& run);
// Appends one event, after the run's start line when it is the first. Every
// control byte of it shows as "?", so that an event is always one line.
void LogEvent(RunState& run, std::string_view event);
// "failed: MESSAGE" and "end, status N": only for a run that logged an event.
void LogFailure(RunState& run, std::string_view message);
void LogEnd(RunState& run, int status);

}  // namespace zelvane

#endif  // ZELVANE_RUN_RUN_LOG_H_
