// The program: the run driver on the real terminal and the current folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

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
  // A runtime error may come while the list is on the alternate screen; its
  // message waits until the terminal is restored, so that it stays readable.
  std::string err;
  int code;
  {
    zelvane::TerminalConsole console;
    code = zelvane::RunZelvane(args, console, files, heap, &err);
  }
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
