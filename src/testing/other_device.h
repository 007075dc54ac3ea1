// A folder on another device than a given one, for moves across file
// systems: /dev/shm is often a tmpfs while the temporary folder is not.
#ifndef ZELVANE_TESTING_OTHER_DEVICE_H_
#define ZELVANE_TESTING_OTHER_DEVICE_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zelvane {

// Removed with its contents; its path is empty when the machine has no such
// device.
class OtherDevice {
 public:
  explicit OtherDevice(const std::string& near) {
    std::string pattern = "/dev/shm/zelvane-XXXXXX";
    struct stat here;
    struct stat there;
    if (::stat(near.c_str(), &here) != 0 || ::mkdtemp(pattern.data()) == nullptr) return;
    if (::stat(pattern.c_str(), &there) == 0 && there.st_dev != here.st_dev) {
      path_ = pattern;
    } else {
      ::rmdir(pattern.c_str());
    }
  }
  ~OtherDevice() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  OtherDevice(const OtherDevice&) = delete;
  OtherDevice& operator=(const OtherDevice&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_OTHER_DEVICE_H_
