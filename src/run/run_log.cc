/*
 * Appends a run's events to its log file, each as one line with local time and process id.
 * LogStartOf only keeps the start words and time; the first LogEvent writes them ahead of its own
 * event, so a run without events leaves no start line. A failed append marks the log broken, and
 * later events are dropped.
 */
#include "run/run_log.h"

#include "fs/files.h"
#include "process/local_time.h"
#include "process/process.h"
#include "run/fatal.h"
#include "run/run_state.h"

namespace zelvane {
namespace {

// Said once: the run goes on, its changes unrecorded.
void SayBroken(RunState& run) {
  run.log.broken = true;
  Tell(run, "Warning! Cannot write the log " + run.log.file + SystemReason(run.files) +
                ". Going on without it.");
}

void Append(RunState& run, long long at, std::string_view event) {
  std::string line = LocalDateTimeSeconds(at) + " [" + std::to_string(ProcessId()) + "] ";
  const size_t from = line.size();
  line.append(event);
  // Control bytes become '?' so an event stays on one line: "a\nb" is written as "a?b". The
  // unsigned cast keeps bytes from 0x80 up from comparing as negative and being replaced.
  for (size_t i = from; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) line[i] = '?';
  }
  line += '\n';
  if (!run.files.AppendLine(run.log.file, line)) SayBroken(run);
}

bool Writable(const RunState& run) { return !run.log.file.empty() && !run.log.broken; }

}  // namespace

void LogStartOf(RunState& run, const std::vector<std::string>& args) {
  run.log.words = "start";
  for (const std::string& arg : args) run.log.words.append(" ").append(arg);
  run.log.started_at = NowSeconds();
}

void CheckLog(RunState& run) {
  if (!Writable(run) || run.files.AppendLine(run.log.file, "")) return;
  SayBroken(run);
  // The first warning found stands on the list.
  if (run.list_warning.empty()) run.list_warning = run.charset.ToCells(run.notes.back());
}

void LogEvent(RunState& run, std::string_view event) {
  if (!Writable(run)) return;
  if (!run.log.started) {
    run.log.started = true;
    // A run that did not say what it was given started now.
    if (run.log.words.empty()) LogStartOf(run, {});
    Append(run, run.log.started_at, run.log.words);
    // If the start line failed, the event is skipped, so the warning is not told twice.
    if (!Writable(run)) return;
  }
  Append(run, NowSeconds(), event);
}

void LogFailure(RunState& run, std::string_view message) {
  if (run.log.started) LogEvent(run, "failed: " + std::string(message));
}

void LogEnd(RunState& run, int status) {
  if (run.log.started) LogEvent(run, "end, status " + std::to_string(status));
}

}  // namespace zelvane
