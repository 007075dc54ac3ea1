// Text from files as a terminal may be shown it: a control byte (below 32, and
// 127) becomes '?', as `ls` shows such names, so that an escape sequence held
// in a file name or a line never reaches the terminal through a message. The
// line end and the tab stay: they are the writer's own layout, and act on no
// terminal beyond it.
#ifndef ZELVANE_TEXT_SHOWN_H_
#define ZELVANE_TEXT_SHOWN_H_

#include <streambuf>
#include <string>
#include <string_view>

namespace zelvane {

char Shown(char c);
std::string Shown(std::string_view text);

// A stream buffer that passes what is written on to `to`, each byte Shown.
class ShownBuffer : public std::streambuf {
 public:
  explicit ShownBuffer(std::streambuf* to) : to_(to) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
};

}  // namespace zelvane

#endif  // ZELVANE_TEXT_SHOWN_H_
