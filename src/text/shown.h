// Text from files as a terminal may be shown it: a control byte (below 32, and
// 127) becomes '?', as `ls` shows such names, so that an escape sequence held
// in a file name or a line never reaches the terminal through a message. So
// does a character that the locale's set maps to a C1 control (U+0080 to
// U+009F): a terminal that acts on 8-bit controls takes U+009B for the Esc [
// that starts a sequence. The line end and the tab stay: they are the
// writer's own layout, and act on no terminal beyond it.
#ifndef ZELVANE_TEXT_SHOWN_H_
#define ZELVANE_TEXT_SHOWN_H_

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace zelvane {

// The controls of one locale's set.
class TerminalControls {
 public:
  // Those of every set: the bytes below 32, and 127.
  TerminalControls();
  // And the set's C1 controls; `codeset` as nl_langinfo(CODESET) names it.
  explicit TerminalControls(const std::string& codeset);

  // In UTF-8 a C1 control is two bytes, C2 80 to C2 9F; no byte alone is one.
  bool utf8() const { return utf8_; }
  bool IsControlByte(unsigned char byte) const { return control_[byte]; }

 private:
  std::array<bool, 256> control_{};
  bool utf8_ = false;
};

char Shown(char c);
std::string Shown(std::string_view text);
std::string Shown(std::string_view text, const TerminalControls& controls);

// A stream buffer that passes what is written on to `to`, Shown. A character
// cut at a flush goes out as it came.
class ShownBuffer : public std::streambuf {
 public:
  explicit ShownBuffer(std::streambuf* to, const TerminalControls& controls = {})
      : to_(to), controls_(controls) {}
  ~ShownBuffer() override { PassHeld(); }
  ShownBuffer(const ShownBuffer&) = delete;
  ShownBuffer& operator=(const ShownBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Appends the byte Shown; a byte that may start a C1 control waits for the next.
  void Take(char c, std::string* out);
  bool PassHeld();

  std::streambuf* to_;
  TerminalControls controls_;
  bool held_lead_ = false;  // a UTF-8 C2 byte waits for the byte after it
};

}  // namespace zelvane

#endif  // ZELVANE_TEXT_SHOWN_H_
