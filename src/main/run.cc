/*
 * Decides what the arguments ask for and drives the run that follows. StartRefusal tells whether a
 * run may start at all, RunCommandOn carries out a command for scripts on the given stream
 * buffers, and RunZelvane answers help and version or runs the list screen. A screen run goes
 * through Phases in a fixed order on one shared RunState, with the backup before the rewrite and
 * the purge after it. RunPhases turns what a phase throws into an exit code, with the message
 * added to `*err` and failures logged.
 */
#include "main/run.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <ostream>

#include "areas/areas_file.h"
#include "areas/loader.h"
#include "commands/commands.h"
#include "fs/text_reader.h"
#include "process/run_exit.h"
#include "purge/purge.h"
#include "run/banner.h"
#include "run/ending.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "selector/select_areas.h"
#include "terminal/console.h"
#include "text/shown.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// Each entry goes out through its own WriteLine, so it carries no line end.
const char* const kUsage[] = {
    "Usage: zelvane [letters] | --list | --dead | --erase-dead | --delete TAG...",
    "       | --trash-list | --undo | --help (help, -h, /?, any case) | --version",
    "Lists the EchoArea lines of a Squish areas file, deletes the marked areas",
    "and their message bases, and rewrites the file (the old one is kept as bak).",
    "Reads zelvane.ctl in the current folder; the list screen needs a terminal.",
    "  D  debug mode: nothing on disk is changed without asking",
    "  P  afterwards purge message bases that no line of the areas file names",
    "The letters count in either case, anywhere in the first parameter.",
    "zelvane.ctl may turn on QuickFind Yes (type-ahead), AreaInfo Yes (row 25 tells",
    "about the cursor's area), MarkKeys Yes (F5 or Ctrl-K mark, F6 or Ctrl-U unmark",
    "by tag pattern or link address, F7 or Ctrl-R invert, F8 or Ctrl-N unmark all)",
    "and Drives C=/srv/fido/c D=fido (DOS drive letters).",
    "For scripts, without a terminal (data on standard output, messages on standard",
    "error; status 0 done, 1 a tag not found, 2 bad usage, 3 a file could not be",
    "read or written, 4 busy: another run is changing the areas file, try later):",
    "  --list           each area in list order: tag, path, address, status (tabs)",
    "  --dead           the message-base files the purge would erase",
    "  --erase-dead     erases them, sparing bases newer than --min-age MINUTES (60)",
    "  --delete TAG...  deletes these areas (backup, rewrite, then their base files)",
    "                   and prints each file erased; a tag not found changes nothing",
    "  --dry-run        after either of these or --undo, prints and changes nothing",
    "  --trash-list     what erases moved to the Trash folder named in zelvane.ctl",
    "  --undo [RUN]     puts back the lines and files of its newest run (or RUN)",
    "More (Backups, Trash, Charset, Window Full, cron examples): man zelvane",
};

// The words that ask for the usage, in any case.
bool IsHelp(const std::string& arg) {
  const char* const words[] = {"--help", "-h", "-?", "/?", "help", "-help", "/help", "/h"};
  return std::any_of(std::begin(words), std::end(words),
                     [&arg](const char* word) { return SameIgnoringAsciiCase(arg, word); });
}

// The first parameters that print a text and touch no file.
bool IsHelpOrVersion(const std::vector<std::string>& args) {
  // The help words count in any case, --version only as written here.
  return !args.empty() && (IsHelp(args[0]) || args[0] == "--version");
}

// A first parameter that starts with "--" is one of the program's words or a
// mistake, never switch letters: a mistyped option must not switch modes
// ("--dump" holds a D and a P).
bool IsUnknownOption(const std::vector<std::string>& args) {
  // rfind from position 0 looks at the start only, so a parameter with a single dash, such as -d,
  // is not judged here and can still be switch letters.
  if (args.empty() || args[0].rfind("--", 0) != 0) return false;
  if (IsCommand(args) || IsHelpOrVersion(args)) return false;
  // These two pass as switch letters: by the usage text's rule, --debug holds a D but no P, and
  // --purge a P but no D.
  return args[0] != "--debug" && args[0] != "--purge";
}

// An empty result means no complaint. Both StartRefusal and RunZelvane rely on that, and the text
// brings its own line end.
std::string BadUsage(const std::vector<std::string>& args) {
  if (!IsUnknownOption(args)) return "";
  return "zelvane: unknown command " + args[0] + " (zelvane --help lists the commands)\n";
}

// `*phase` names the phase under way, for a failure that nothing handles.
void Phases(RunState& run, const std::vector<std::string>& args, const char** phase) {
  *phase = "StartUp";
  StartUp(run, args);
  CheckLog(run);
  // The backup and the load share one read of the areas file.
  TextReader areas(Character26::kOrdinary);
  *phase = "BackupAreasFile";
  BackupAreasFileInto(run, areas);
  *phase = "LoadAreas";
  LoadAreasFrom(run, areas);
  *phase = "SelectAreas";
  SelectAreas(run);
  *phase = "RewriteAreasFile";
  // Must come before the purge, which goes by the lines of the areas file: a base whose line is
  // deleted in this run is named by no line only after the rewrite.
  RewriteAreasFile(run);
  *phase = "PurgeDeadBases";
  if (run.purge_switch) PurgeDeadBases(run);
  *phase = "NormalEnd";
  NormalEnd(run);
}

// The screen as a shell expects it back: the normal screen, the cursor shown,
// light grey on black.
void RestoreConsole(Console& console) {
  console.EndFullScreen();
  console.ShowCursor();
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
}

// For failures that did not come as a RunExit, and so have no message of their own: the text is
// built from the code and the phase, and goes to both `*err` and the log.
int Unhandled(RunState& run, std::string* err, int code, const char* phase) {
  RestoreConsole(run.console);
  *err += RuntimeErrorText(code, phase) + "\n";
  LogFailure(run, RuntimeErrorText(code, phase));
  return code;
}

int RunPhases(RunState& run, const std::vector<std::string>& args, std::string* err) {
  // Declared outside the try, so that the handlers can still read which phase had begun when the
  // exception came.
  const char* phase = "StartUp";
  try {
    Phases(run, args, &phase);
  } catch (const RunExit& exit) {
    if (!exit.message.empty()) *err += exit.message + "\n";
    // A RunExit with code 0 is an early end, not a failure, and is not logged as one; its message,
    // if it has one, is still shown.
    if (exit.code != 0) LogFailure(run, exit.message);
    return exit.code;
  } catch (const std::bad_alloc&) {
    // Unwinding has given back what the failed allocation wanted.
    return Unhandled(run, err, kErrorHeapOverflow, phase);
  } catch (...) {
    // The catch-all stays last: the handlers are tried in order, and the two before it know the
    // exit code or the cause.
    return Unhandled(run, err, kErrorUnhandled, phase);
  }
  return 0;
}

}  // namespace

int RunCommandOn(const std::vector<std::string>& args, Files& files, Heap& heap,
                 std::streambuf* out, std::streambuf* err, bool out_is_terminal,
                 const std::string& locale_codeset, const std::function<int()>& out_error) {
  // As `ls` does.
  ShownBuffer shown_out(out, TerminalControls(locale_codeset));
  // On a terminal the output passes through `shown_out`; a pipe or file gets the bytes unchanged,
  // so scripts read the data as it is. `shown_out` is declared first because the stream uses it
  // until the end.
  std::ostream out_stream(out_is_terminal ? static_cast<std::streambuf*>(&shown_out) : out);
  std::ostream err_stream(err);
  const int code = RunCommand(args, files, heap, out_stream, err_stream, locale_codeset, out_error);
  // Destroying a std::ostream does not flush its buffer, so what is still held is sent on here.
  out_stream.flush();
  err_stream.flush();
  return code;
}

std::string StartRefusal(const std::vector<std::string>& args, bool input_is_terminal,
                         bool output_is_terminal) {
  std::string bad = BadUsage(args);
  // One return for two outcomes: a mistyped option gives its message even on a terminal, while
  // commands, help and version give the empty text and may start without one.
  if (!bad.empty() || IsCommand(args) || IsHelpOrVersion(args)) return bad;
  if (input_is_terminal && output_is_terminal) return "";
  return "zelvane: the list screen needs a terminal on standard input and output; without one,"
         " use --list, --dead, --erase-dead, --delete TAG..., --trash-list or --undo"
         " (zelvane --help)\n";
}

int RunZelvane(const std::vector<std::string>& args, Console& console, Files& files, Heap& heap,
               std::string* err) {
  // Repeats the check in StartRefusal, so that a caller who did not ask there also gets
  // kCommandBadUsage before the screen is touched.
  std::string bad = BadUsage(args);
  if (!bad.empty()) {
    *err += bad;
    return kCommandBadUsage;
  }
  // Help and version are answered before PrepareFullScreen and before the log is started, so they
  // also work where the list screen would be refused.
  if (!args.empty() && IsHelp(args[0])) {
    for (const char* line : kUsage) console.WriteLine(line);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    console.WriteLine(VersionLine());
    return 0;
  }
  // Before anything is read or changed: a run the terminal cannot serve ends
  // as one without a terminal does.
  const std::string refused = console.PrepareFullScreen();
  if (!refused.empty()) {
    *err += "zelvane: " + refused + "\n";
    return kCommandBadUsage;
  }
  // From here on the run is logged. RunPhases returns a code even when a phase throws, so LogEnd
  // also closes the log of a failed run.
  RunState run(console, files, heap);
  LogStartOf(run, args);
  const int code = RunPhases(run, args, err);
  LogEnd(run, code);
  return code;
}

}  // namespace zelvane
