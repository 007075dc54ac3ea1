// The program: the run driver on the real terminal and the current folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/charset.h"
#include "commands/commands.h"
#include "fs/files.h"
#include "main/run.h"
#include "process/descriptor_buffer.h"
#include "process/heap.h"
#include "process/process.h"
#include "terminal/terminal_console.h"
#include "text/shown.h"

namespace {

int RunCommandOnStandardStreams(const std::vector<std::string>& args, zelvane::Files& files,
                                zelvane::Heap& heap) {
  zelvane::DescriptorBuffer out_buffer(1);
  zelvane::DescriptorBuffer err_buffer(2);
  return zelvane::RunCommandOn(args, files, heap, &out_buffer, &err_buffer, zelvane::IsTerminal(1),
                               zelvane::LocaleCodeset(),
                               [&out_buffer] { return out_buffer.error(); });
}

// The screen run's messages name paths as the files hold them.
void WriteError(const std::string& text) {
  std::string shown = zelvane::Shown(text, zelvane::TerminalControls(zelvane::LocaleCodeset()));
  std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  zelvane::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string refusal = zelvane::StartRefusal(args, zelvane::IsTerminal(0), zelvane::IsTerminal(1));
  if (!refusal.empty()) {
    WriteError(refusal);
    return zelvane::kCommandBadUsage;
  }
  char cwd[PATH_MAX];
  std::string work_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  zelvane::Files files(work_dir);
  zelvane::Heap heap;
  // The commands for scripts run without a terminal.
  if (zelvane::IsCommand(args)) return RunCommandOnStandardStreams(args, files, heap);
  // A runtime error may come while the list is on the alternate screen; its
  // message waits until the terminal is restored, so that it stays readable.
  std::string err;
  int code;
  {
    zelvane::TerminalConsole console;
    code = zelvane::RunZelvane(args, console, files, heap, &err);
  }
  WriteError(err);
  return code;
}
