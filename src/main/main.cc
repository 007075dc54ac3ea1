// The program: the run driver on the real terminal and the current folder.
#include <unistd.h>

#include <climits>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "main/run.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  char cwd[PATH_MAX];
  std::string work_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  zelvane::Files files(work_dir);
  zelvane::Heap heap;
  // The commands for scripts run without a terminal.
  if (zelvane::IsCommand(args)) return zelvane::RunCommand(args, files, heap, std::cout, std::cerr);
  // A runtime error may come while the list is on the alternate screen; its
  // message waits until the terminal is restored, so that it stays readable.
  std::ostringstream err;
  int code;
  {
    zelvane::TerminalConsole console;
    code = zelvane::RunZelvane(args, console, files, heap, err);
  }
  std::cerr << err.str();
  return code;
}
