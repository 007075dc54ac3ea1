/*
 * Gives fuzz targets a model to compare the program's line readers with, and a temporary folder to
 * feed them files from. The model works on views into the caller's bytes, so those bytes must
 * outlive the lines and pieces cut from them. The folder keeps one open descriptor per written
 * name: the first write creates the file and stores its descriptor, later ones reuse it, and the
 * destructor closes them before deleting the tree. Failed writes throw FuzzFailure, so they
 * surface like a broken rule.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zelvane {
namespace {

// /dev/shm is memory on Linux; TMPDIR or /tmp elsewhere.
std::string ScratchBase() {
  struct stat st;
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return tmp && *tmp ? tmp : "/tmp";
}

// Loops because pwrite may take fewer bytes than asked; the explicit offset leaves the
// descriptor's own position out of it.
void WriteFromStart(int fd, std::string_view bytes, const std::string& name) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) throw FuzzFailure("cannot write " + name);
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    // Unsigned, so that a byte such as 0xE9 prints as \xe9 and is not a negative char.
    auto b = static_cast<uint8_t>(c);
    if (b >= 32 && b < 127 && c != '"' && c != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out + "\"";
}

// Neighbouring separators give an empty piece, a closing one does not: "a,,b," cut at ',' gives
// "a", "" and "b".
std::vector<std::string_view> Pieces(std::string_view bytes, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at; (at = bytes.find(separator, start)) != std::string_view::npos; start = at + 1) {
    pieces.push_back(bytes.substr(start, at - start));
  }
  if (start < bytes.size()) pieces.push_back(bytes.substr(start));
  return pieces;
}

Lines ExpectedLines(std::string_view bytes, Character26 character26) {
  Lines lines;
  std::string_view text = bytes;
  // With no character 26, find gives npos and substr keeps the whole text.
  if (character26 == Character26::kEndsText) text = text.substr(0, text.find('\x1a'));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool saw_end = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) {
      lines.text.push_back(text.substr(pos));
      break;
    }
    lines.text.push_back(text.substr(pos, stop - pos));
    bool lone_lf = text[stop] == '\n';
    // Only the first line end sets the style, and a lone CR counts as kCrLf.
    if (!saw_end) lines.first_end = lone_lf ? LineEnd::kLf : LineEnd::kCrLf;
    saw_end = true;
    pos = stop + 1;
    // Steps over the LF of a CR LF, which would otherwise add an empty line: in "a\r\nb" stop is 1
    // and pos goes to 2, then 3.
    if (!lone_lf && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = ScratchBase() + "/zelvane-fuzz-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw FuzzFailure("cannot make a scratch folder");
  path_ = buf.data();
}

ScratchFolder::~ScratchFolder() {
  for (const auto& held : held_) ::close(held.second);
  // The error_code overload reports failure without throwing a filesystem error out of a
  // destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

void ScratchFolder::Put(const std::string& name, std::string_view bytes) {
  auto held = held_.find(name);
  if (held == held_.end()) return PutAnew(name, bytes);
  WriteFromStart(held->second, bytes, name);
  // Cuts off the tail of a longer earlier input: 4 bytes written over 10 would leave 6 old ones.
  if (::ftruncate(held->second, static_cast<off_t>(bytes.size())) != 0) {
    throw FuzzFailure("cannot truncate " + name);
  }
}

void ScratchFolder::PutAnew(const std::string& name, std::string_view bytes) {
  const std::string path = *this / name;
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FuzzFailure("cannot create " + name);
  // Created empty: nothing of an older file is left to cut off.
  WriteFromStart(fd, bytes, name);
  // A name already held swaps its descriptor, since the old one still refers to the unlinked file
  // and a later Put would write there.
  auto held = held_.find(name);
  if (held != held_.end()) {
    ::close(held->second);
    held->second = fd;
  } else {
    held_.emplace(name, fd);
  }
}

std::string ScratchFolder::Get(const std::string& name) const {
  std::string bytes;
  int fd = ::open((*this / name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char block[4096];
  // A regular file reads short only at its end: no read more to see that.
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof block) break;
  }
  ::close(fd);
  return bytes;
}

bool ScratchFolder::Has(const std::string& name) const {
  return ::access((*this / name).c_str(), F_OK) == 0;
}

void ScratchFolder::Remove(const std::string& name) const { ::unlink((*this / name).c_str()); }

bool ScratchFolder::Touch(const std::string& name) const {
  const int fd = ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void ScratchFolder::MakeFolder(const std::string& name) const {
  ::mkdir((*this / name).c_str(), 0755);
}

}  // namespace zelvane
