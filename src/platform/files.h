// File services over POSIX with DOS path semantics. Tests hand them a fault
// plan that fails chosen operations; the program runs without one.
//
// Paths: '\' and '/' both separate; a relative path starts at the working
// folder, an absolute one at the root folder. A component that does not exist
// in its exact case resolves to an existing entry equal to it ignoring ASCII
// case. Names are never cut. A path that starts with a mapped drive letter
// and a colon continues in that drive's folder; other letters are names.
#ifndef ZELVANE_PLATFORM_FILES_H_
#define ZELVANE_PLATFORM_FILES_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_plan.h"
#include "platform/file_buffer.h"
#include "platform/file_id.h"
#include "platform/file_lock.h"

struct stat;

namespace zelvane {

enum class LineEnd { kCrLf, kLf };

enum class Sync { kNow, kLater };

// What the list screen shows of a message-base file.
struct FileStat {
  long long size = 0;
  long long mtime = 0;  // seconds since 1970, UTC
};

// What tells one state of a file from another: a write, a truncate, a
// rename over it or a change of its links changes one of these.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  long long size = -1;
  long long mtime_ns = 0;
  long long ctime_ns = 0;
  bool operator==(const FileKey& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime_ns == o.mtime_ns &&
           ctime_ns == o.ctime_ns;
  }
  bool operator!=(const FileKey& o) const { return !(*this == o); }
};

// Why TextReader::Next gave no line.
enum class ReadStop { kNone, kEnd, kEndTestFailed, kReadFailed };

class Files {
 public:
  // `faults`, when given, is asked before each file operation and outlives this.
  explicit Files(std::string work_dir, std::string root_dir = "/", FaultPlan* faults = nullptr);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  std::string MapPath(std::string_view dos_path) const;
  // The OS path the DOS path names when every component exists as written:
  // MapPath without a lookup, into *os_path.
  void MapAsWritten(std::string_view dos_path, std::string* os_path) const;
  const std::string& work_dir() const { return work_dir_; }
  // `C:...` in either case goes on in `folder`, an OS path: absolute, or
  // relative to the working folder.
  void MapDrive(char letter, std::string folder);

  // Every file primitive asks this first; true when the fault plan fails it.
  // Whether a fault plan watches the operations (tests only).
  bool has_fault_plan() const { return faults_ != nullptr; }
  bool Faulted(FileOp op, std::string_view dos_path) const {
    if (faults_ == nullptr || !faults_->Fails(op, dos_path)) return false;
    error_ = faults_->error();
    return true;
  }
  // The system's reason (an errno value) for the last operation that failed;
  // 0 when it gave none (a fault of the plan without one, a file of the
  // wrong kind).
  int error() const { return error_; }
  // For the primitives: keeps the reason of a failure and returns false.
  bool Failed(int error) const {
    error_ = error;
    return false;
  }
  // Whether the last lookup (or ListDirectory) met a folder that is there but
  // could not be read: its "not there" is no answer, and error() tells why.
  bool unreadable() const { return unreadable_; }

  // Erases one file (not a directory); false when nothing was erased.
  bool Erase(std::string_view dos_path);
  // The same, but a name that IsAmong the `spared` files is passed over, and
  // no fault asked about: one lookup of the name for both.
  bool Erase(std::string_view dos_path, const std::vector<FileId>& spared);
  // Puts `from` in place of `to` in one step. A symbolic link at `to` stays and
  // its target is replaced; the new file takes the old one's permission bits
  // (and owner, where allowed). False when `to` was left as it was.
  bool Replace(std::string_view from, std::string_view to);
  bool Exists(std::string_view dos_path) const;
  // Which file the name reaches; false when nothing is there. With kFollow a
  // symbolic link gives the file it names; with kKeep the link itself, which
  // is what an erase removes.
  bool Identify(std::string_view dos_path, Links links, FileId* id) const;
  // The path with its last name as the folder holds it, where that differs
  // only in case; the path as it is when nothing is there.
  std::string NameOnDisk(std::string_view dos_path) const;
  // True when the name reaches a folder (links followed); else error() says why.
  bool IsFolder(std::string_view dos_path) const;
  // True when the name itself (not what a link leads to) is a regular file.
  bool IsRegularFile(std::string_view dos_path) const;
  // True when the name reaches something Erase would take: any entry but a folder.
  bool IsFile(std::string_view dos_path) const;
  // A regular file's size and time of last change; false for anything else.
  bool Stat(std::string_view dos_path, FileStat* stat) const;
  // True when both names reach one file (or would, once created).
  bool SameFile(std::string_view a, std::string_view b) const;
  // Every entry name of a directory but "." and ".."; false when there is no
  // such folder or it cannot be read (unreadable() then tells which).
  bool ListDirectory(std::string_view dos_dir, std::vector<std::string>* names);

  // The key of the file the name reaches, links followed; false when there
  // is none.
  bool KeyOf(std::string_view dos_path, FileKey* key) const;
  // Takes *lock on the folder of the file the name reaches (links, drive
  // letters and case resolved), waiting for another run as long as
  // lock_wait_ms() says. The system's reason of a refusal is error().
  LockResult Lock(std::string_view dos_path, FileLock* lock) const;
  int lock_wait_ms() const { return lock_wait_ms_; }
  void set_lock_wait_ms(int ms) { lock_wait_ms_ = ms; }
  // Renames `from` to `to` only when nothing is at `to`; false otherwise.
  bool RenameAside(std::string_view from, std::string_view to);
  // Puts `from` in place of `to` as it is, mode and owner included; false
  // when `to` was left as it was.
  bool Rename(std::string_view from, std::string_view to);
  // Removes what stands at a name of the run's own, a folder excepted.
  bool RemoveOwn(std::string_view dos_path);
  // Whether `to` could be replaced: nothing is there, or a regular file that
  // this process may write.
  bool ReplaceableFile(std::string_view dos_path) const;

  // Makes a file written and closed before lasting, as closing a TextWriter
  // with Sync::kNow would have; false when that failed.
  bool Sync(std::string_view dos_path) const;

  // Keeps the case-folding cache in step with a change this program made.
  void Changed(const std::string& os_path);

  // While a folder is held, the names directly in it are looked up in the
  // folder as opened once, not through its path: for a walk over thousands of
  // names in one folder. False, and nothing held, when it is no folder.
  bool HoldFolder(std::string_view dos_dir);
  void ReleaseFolder();

 private:
  // Where the last lookup led: a name in the held folder, or (`at` being
  // AT_FDCWD) a whole OS path; `dir` is the OS folder it is in, and
  // `dir_mtime_ns` its time of change when the lookup saw it, else -1.
  struct Found {
    int at = -1;
    std::string name;
    std::string dir;
    long long dir_mtime_ns = -1;
  };
  struct FoldedDir {
    long long mtime_ns = 0;
    std::map<std::string, std::string> by_lower;
    // Lower-case names held by more than one entry.
    std::set<std::string> crowded;
  };
  // Rename and RenameAside: `over` replaces what stands at `to`.
  bool Move(std::string_view from, std::string_view to, bool over);
  std::string ResolveIn(const std::string& dir, const std::string& name) const;
  // The entry of folder `dir` (open as `fd`, or by its name for AT_FDCWD) that
  // equals `name` ignoring ASCII case, by a listing kept while the folder does
  // not change; null when there is none, or (unreadable_ then set) when the
  // folder could not be read.
  // `dir_mtime_ns`, when given, gets the folder's time of change.
  const std::string* FoldedEntry(int fd, const std::string& dir, const std::string& name,
                                 long long* dir_mtime_ns = nullptr) const;
  // lstat of where the name leads, which found_ tells then. False, with
  // errno, also when a folder on the way could not be read.
  bool LookUp(std::string_view dos_path, struct stat* st) const;
  // Whether the name is directly in the held folder; its part there then
  // goes to found_.name.
  bool InHeldFolder(std::string_view dos_path) const;
  bool StatFoundDir(struct stat* st) const;
  // IsAmong for the name the last lookup found, whose lstat is `st`.
  bool FoundAmong(const std::vector<FileId>& ids, const struct stat& st) const;
  friend bool IsAmong(const std::vector<FileId>& ids, const Files& files,
                      std::string_view dos_path, bool* there);
  // MapPath one component after the other.
  std::string MapEachComponent(std::string_view dos_path) const;
  // Into *path; each component looked up, or (without `look_up`) as written.
  void MapComponents(std::string_view dos_path, bool look_up, std::string* path) const;
  // Like Changed, for an erase: keeps a listing that was current before it.
  void Erased(long long dir_mtime_before);

  std::string work_dir_;
  std::string root_dir_;
  std::map<std::string, std::string> drives_;  // by lower-case letter
  FaultPlan* faults_;
  mutable int error_ = 0;
  mutable bool unreadable_ = false;
  mutable std::map<std::string, FoldedDir> folded_;
  // The folder of the last name mapped, and where it led: the purge maps
  // thousands of names in the Echo folder, which is then resolved once.
  mutable std::string folder_dos_;
  mutable std::string folder_os_;
  int lock_wait_ms_ = 5000;
  int held_fd_ = -1;
  std::string held_dos_;
  std::string held_os_;
  mutable Found found_;
};

// ": " and the system's text for the last failed file operation; empty when
// the system gave no reason.
std::string SystemReason(const Files& files);

// The line of `text` that starts at *pos: it ends at CR, at CR LF or at a lone
// LF, and *pos moves past that end. *lone_lf, when given, tells whether it was
// a lone LF (false at the end of the text).
std::string_view TextLineAt(std::string_view text, size_t* pos, bool* lone_lf = nullptr);

// What a character 26 is to a TextReader. A control file's text ends at it, as
// DOS editors wrote them; in the areas file it is an ordinary byte, so that a
// stray one hides no line after it from the loader, the purge or a copy.
enum class Character26 { kEndsText, kOrdinary };

// Reads a text file line by line: a line ends at CR, at CR LF or at a lone LF;
// a UTF-8 byte-order mark at the start is no part of the first line. Lines
// come back whole, however long. The file is read whole when it is opened, in
// one read.
class TextReader {
 public:
  explicit TextReader(Character26 character26 = Character26::kEndsText)
      : character26_(character26) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Fails for an empty name, a missing file and anything but a regular file.
  bool Open(Files& files, std::string_view dos_path);
  // The next line: the end-of-file test, then the read. False at the end of
  // the text or on a failure of either; stop() then tells which.
  bool Next(std::string* line);
  // Next without the copy, valid as ReadLineView's line is.
  bool NextView(std::string_view* line);
  // Goes on over `count` lines (to the end of the text for npos) as Next
  // would, the fault plan asked about each as Next asks; false on a failure,
  // which stop() tells. With no fault plan nothing is left to ask, and it
  // costs nothing: for a caller that judged the whole text() at once.
  bool PassLines(size_t count);
  ReadStop stop() const { return stop_; }
  bool failed() const {
    return stop_ == ReadStop::kEndTestFailed || stop_ == ReadStop::kReadFailed;
  }

  // Sets *at_end; false when the test itself failed.
  bool AtEnd(bool* at_end);
  // False on a read failure.
  bool ReadLine(std::string* line);
  // ReadLine without the copy: the line stays in the reader's buffer and is
  // valid until the next read or Close.
  bool ReadLineView(std::string_view* line);
  bool Close();
  // Keeps the buffer's storage, and what it holds, over Close, for a reader
  // that opens one file again and again without allocating each time; it
  // then also tells whether the file held what it held the last time.
  void KeepStorage() { keep_storage_ = true; }
  bool same_as_before() const { return same_as_before_; }
  // Reads into this block's memory from the next Open on, where it is big
  // enough: memory the process holds already costs no page faults.
  void UseStorage(FileBuffer block) { data_ = std::move(block); }
  // The block read, to its text's end, to be kept beyond Close: the views of
  // its lines stay valid for as long as the returned block lives.
  FileBuffer TakeText();
  // The text the lines are taken from, while the file is open: after a
  // byte-order mark, up to a character 26 where that ends the text.
  std::string_view text() { return std::string_view(data_.data(), TextEnd()).substr(begin_); }
  // Every byte read, while the file is open: a byte-order mark, a character
  // 26 and what follows it included, for a copy that keeps the file as it is.
  std::string_view bytes() const { return data_.view(); }

  bool is_open() const { return open_; }
  // Where the next line starts in text(): the bytes before it are the lines
  // read so far, each with its line end.
  size_t pos() const { return pos_; }
  // The file's key when it was opened.
  const FileKey& key() const { return key_; }
  // The style of the first line end met: LF when it was a lone LF.
  LineEnd line_end() const { return line_end_; }

 private:
  Files* files_ = nullptr;
  std::string path_;
  std::string os_path_;
  Character26 character26_;
  FileBuffer data_;
  FileBuffer compare_;
  FileKey key_;
  bool same_as_before_ = false;
  // Where the text starts in data_: past a byte-order mark.
  size_t begin_ = 0;
  // In text().
  size_t pos_ = 0;
  // Where the text ends: found only when first asked for.
  size_t TextEnd();
  // Reads the open file, of `size` bytes as it was opened, into data_.
  void ReadAll(int fd, size_t size);

  size_t end_ = 0;
  bool end_known_ = false;
  bool open_ = false;
  bool read_error_ = false;
  int read_errno_ = 0;
  bool saw_line_end_ = false;
  bool keep_storage_ = false;
  LineEnd line_end_ = LineEnd::kCrLf;
  ReadStop stop_ = ReadStop::kNone;
};

// Writes a text file line by line, each line followed by the chosen line end.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  // Creates the file or empties it; never writes through a symbolic link at
  // the name, and never to anything but a regular file.
  bool Create(Files& files, std::string_view dos_path, LineEnd line_end = LineEnd::kCrLf);
  // Creates a file that must not exist yet, readable by this process alone
  // until it has the permission bits, owner and group of `model` (where the
  // process may set them).
  bool CreateNew(Files& files, std::string_view dos_path, std::string_view model);
  bool WriteLine(std::string_view line);
  // Writes the bytes as they are.
  bool Write(std::string_view bytes);
  // Completes the file: flushes, syncs and closes. False when that failed.
  // With Sync::kLater the sync is left to Files::Sync, before the file is
  // relied on.
  bool Close(Sync sync = Sync::kNow);
  bool is_open() const { return fd_ >= 0; }

 private:
  bool Flush();

  Files* files_ = nullptr;
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  bool failed_ = false;
  LineEnd line_end_ = LineEnd::kCrLf;
};

}  // namespace zelvane

#endif  // ZELVANE_PLATFORM_FILES_H_
