// Changes to a file that keep what a look at its key may miss, and a wait for
// a file's key to be one a read may trust: for the tests of the trusted key.
#ifndef ZELVANE_TESTING_FILE_TIMES_H_
#define ZELVANE_TESTING_FILE_TIMES_H_

#include <string>

namespace zelvane {

// Gives `to` the access and change times of `from`.
void CopyTimes(const std::string& from, const std::string& to);
// Writes `bytes` over the start of the file, neither truncating nor growing it.
void WriteInPlace(const std::string& path, const std::string& bytes);
// Whether a read of the file now would keep a key it may trust; waits, a
// few clock steps at most, for its last change to lie far enough back.
bool SettledForTrust(const std::string& path);

}  // namespace zelvane

#endif  // ZELVANE_TESTING_FILE_TIMES_H_
