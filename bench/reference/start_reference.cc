// start_reference AREAS SCREEN: the least a run must do from its start to its
// first screen, and from an Esc on that screen to its end, for the benchmark
// to set the program against. At the start it takes the lock on the areas
// file's folder, reads the whole file in one read, lets the lock go and writes
// SCREEN (the bytes of the program's first screen) to the terminal in one
// write. At a key it takes the lock again, writes the file it read to a
// temporary file in one write, syncs it, renames it over the areas file and
// syncs the folder.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

int Lock(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SyncFolder(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  return synced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string areas = argv[1];
  const std::string dir = areas.substr(0, areas.rfind('/'));
  const std::string tmp = dir + "/start_reference.tmp";

  int lock = Lock(dir);
  int fd = open(areas.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (lock < 0 || fd < 0 || fstat(fd, &st) != 0) return 1;
  const size_t size = static_cast<size_t>(st.st_size);
  char* text = static_cast<char*>(malloc(size + 1));
  if (text == nullptr || read(fd, text, size + 1) != static_cast<ssize_t>(size)) return 1;
  close(fd);
  close(lock);

  // Keys one by one, unechoed, as the program reads them.
  struct termios saved;
  if (tcgetattr(0, &saved) != 0) return 1;
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;
  const size_t screen = strlen(argv[2]);
  if (write(1, argv[2], screen) != static_cast<ssize_t>(screen)) return 1;

  char keys[16];
  if (read(0, keys, sizeof keys) <= 0) return 1;
  lock = Lock(dir);
  fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (lock < 0 || fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size) || fsync(fd) != 0 ||
      close(fd) != 0 || rename(tmp.c_str(), areas.c_str()) != 0 || !SyncFolder(dir)) {
    return 1;
  }
  close(lock);
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
