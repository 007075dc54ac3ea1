// Turns terminal input bytes into DOS key values: plain bytes stand for
// themselves, the cursor and editing keys become 0 followed by their scan code.
// Knows the escape sequences of xterm (both cursor modes, with modifiers),
// VT220, rxvt, the Linux console and PuTTY, F5 to F8 among them. A sequence it does not know is
// swallowed whole, so its bytes never arrive as keys.
#ifndef ZELVANE_TERMINAL_KEY_DECODER_H_
#define ZELVANE_TERMINAL_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zelvane {

class KeyDecoder {
 public:
  // With utf8, Cyrillic letters typed on a UTF-8 terminal arrive as their
  // CP866 bytes; other multi-byte characters arrive as their raw bytes.
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  void Feed(uint8_t byte);
  void Feed(std::string_view bytes);
  // No further byte came within the lone-Esc timeout: a waiting Esc is the
  // Esc key, a waiting partial sequence is dropped.
  void Timeout();

  // Input stopped inside a sequence: wait for more only as long as the timeout.
  bool Pending() const { return state_ != State::kGround; }
  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded value; call only when HasKey().
  uint8_t NextKey();
  // F5 to F8 are keys only while the list gives them a meaning; else their
  // sequences are swallowed as every other unknown one is.
  void set_function_keys(bool on) { function_keys_ = on; }
  // Drops the keys decoded and the sequence under way.
  void Clear() {
    keys_.clear();
    Reset();
  }

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

  void Ground(uint8_t byte);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte);
  void Ss3(uint8_t byte);
  void LinuxFunction(uint8_t byte);
  void Utf8(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void FinishUtf8();
  void Extended(uint8_t scan);
  void Reset() { state_ = State::kGround; }

  std::deque<uint8_t> keys_;
  std::string params_;
  std::string utf8_bytes_;
  int utf8_left_ = 0;
  State state_ = State::kGround;
  bool function_keys_ = false;
  bool utf8_;
};

}  // namespace zelvane

#endif  // ZELVANE_TERMINAL_KEY_DECODER_H_
