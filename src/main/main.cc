// The program: the run driver on the real terminal and the current folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "main/run.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "platform/terminal_console.h"
#include "text/shown.h"

namespace {

// A buffered stream onto a file descriptor, for the commands. <iostream> would
// set up the C++ locales at every start of the program, list screen included,
// at a cost of about a megabyte of memory; this stream does so only when a
// command runs.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~DescriptorBuffer() override { Drain(); }

 protected:
  int_type overflow(int_type c) override {
    if (Drain() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain(); }

 private:
  int Drain() {
    const char* from = pbase();
    while (from < pptr()) {
      ssize_t n = ::write(fd_, from, static_cast<size_t>(pptr() - from));
      if (n <= 0) return -1;
      from += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

  int fd_;
  char buffer_[65536];
};

int RunCommandOnStandardStreams(const std::vector<std::string>& args, zelvane::Files& files,
                                zelvane::Heap& heap) {
  DescriptorBuffer outBuffer(1);
  DescriptorBuffer errBuffer(2);
  // Data goes out raw to a file or a pipe; on a terminal, as `ls` does, its
  // control bytes are shown as '?'.
  zelvane::ShownBuffer shownOut(&outBuffer);
  std::ostream out(zelvane::IsTerminal(1) ? static_cast<std::streambuf*>(&shownOut) : &outBuffer);
  std::ostream err(&errBuffer);
  int code = zelvane::RunCommand(args, files, heap, out, err);
  out.flush();
  err.flush();
  return code;
}

// The screen run's messages name paths as the files hold them.
void WriteError(const std::string& text) {
  std::string shown = zelvane::Shown(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  zelvane::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string refusal =
      zelvane::StartRefusal(args, zelvane::IsTerminal(0), zelvane::IsTerminal(1));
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
