// The run driver: one whole run of the program, in-process.
#ifndef ZELVANE_MAIN_RUN_H_
#define ZELVANE_MAIN_RUN_H_

#include <ostream>
#include <string>
#include <vector>

namespace zelvane {

class Console;
class Files;
class Heap;

// args are the command-line parameters after the program name. Runtime errors
// go to err. Returns the exit code.
int RunZelvane(const std::vector<std::string>& args, Console& console, Files& files, Heap& heap,
               std::ostream& err);

}  // namespace zelvane

#endif  // ZELVANE_MAIN_RUN_H_
