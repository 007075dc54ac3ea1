#include "terminal/key_decoder.h"

#include "codec/cp866.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

// The scan code for the final byte of ESC [ ... X or ESC O X; 0 if none.
uint8_t LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
    case 'a':
      return kScanUp;  // lower case: rxvt with Shift
    case 'B':
    case 'b':
      return kScanDown;
    case 'C':
    case 'c':
      return kScanRight;
    case 'D':
    case 'd':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    default:
      return 0;
  }
}

// The scan code for ESC [ n ~; 0 if none.
uint8_t NumberKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;  // 7 and 8: rxvt
    case 2:
      return kScanIns;
    case 3:
      return kScanDel;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPgUp;
    case 6:
      return kScanPgDn;
    case 15:
      return kScanF5;  // F1 to F4 and F9 on are no keys of ours
    case 17:
      return kScanF6;
    case 18:
      return kScanF7;
    case 19:
      return kScanF8;
    default:
      return 0;
  }
}

// Key reports carry only numbers: "1;5" is a key with Ctrl. Anything else
// (mouse reports, private markers) is not a key.
bool PlainParams(const std::string& params) {
  return params.find_first_not_of("0123456789;") == std::string::npos;
}

// The first parameter, 1 when absent, -1 when implausibly long.
int FirstParam(const std::string& params) {
  int n = 0;
  size_t i = 0;
  for (; i < params.size() && params[i] != ';'; ++i) {
    if (i >= 4) return -1;
    n = n * 10 + (params[i] - '0');
  }
  return i == 0 ? 1 : n;
}

// Whether the key was pressed with Ctrl: xterm gives the modifiers as
// 1 + a bit mask (Shift 1, Alt 2, Ctrl 4) in the second parameter; rxvt ends
// Ctrl forms with '^' and Ctrl-Shift forms with '@'.
bool WithCtrl(const std::string& params, uint8_t final_byte) {
  if (final_byte == '^' || final_byte == '@') return true;
  size_t semi = params.find(';');
  if (semi == std::string::npos) return false;
  int modifier = 0;
  for (size_t i = semi + 1; i < params.size() && params[i] != ';'; ++i) {
    modifier = modifier * 10 + (params[i] - '0');
    if (modifier > 255) return false;
  }
  return modifier > 0 && ((modifier - 1) & 4) != 0;
}

// Ctrl-Home and Ctrl-End have scan codes of their own, as on the PC keyboard;
// Ctrl with any other key is the key itself.
uint8_t CtrlForm(uint8_t scan) {
  if (scan == kScanHome) return kScanCtrlHome;
  if (scan == kScanEnd) return kScanCtrlEnd;
  return scan;
}

constexpr size_t kMaxParams = 16;

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      return Ground(byte);
    case State::kEscape:
      return Escape(byte);
    case State::kCsi:
      return Csi(byte);
    case State::kSs3:
      return Ss3(byte);
    case State::kLinuxFunction:
      return LinuxFunction(byte);
    case State::kUtf8:
      return Utf8(byte);
  }
}

void KeyDecoder::Timeout() {
  if (state_ == State::kEscape) keys_.push_back(kEsc);
  if (state_ == State::kUtf8) keys_.insert(keys_.end(), utf8_bytes_.begin(), utf8_bytes_.end());
  Reset();
}

uint8_t KeyDecoder::NextKey() {
  uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == 0) {
    // A bare 0 would read as "extended key, scan code next" and turn the
    // following key into a command; the PC keyboard gives Ctrl-@ as 0, 3.
    Extended(kScanCtrlAt);
  } else if (byte == 127) {
    keys_.push_back(8);  // most terminals send DEL for Backspace
  } else if (utf8_ && byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    utf8_bytes_.assign(1, static_cast<char>(byte));
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  } else {
    keys_.push_back(byte);
  }
}

void KeyDecoder::Escape(uint8_t byte) {
  if (byte == '[') {
    state_ = State::kCsi;
    params_.clear();
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (byte == kEsc) {
    keys_.push_back(kEsc);  // the second Esc may start a sequence
  } else {
    keys_.push_back(kEsc);  // Alt and a key
    Reset();
    Ground(byte);
  }
}

void KeyDecoder::Csi(uint8_t byte) {
  if (byte == '[' && params_.empty()) {
    state_ = State::kLinuxFunction;
  } else if ((byte >= 0x40 && byte <= 0x7E) ||
             // rxvt: ESC [ 2 $ is Shift-Ins; '$' is a final byte only there
             (byte == '$' && !params_.empty() && PlainParams(params_))) {
    FinishCsi(byte);
  } else if (byte >= 0x20 && byte <= 0x3F) {
    if (params_.size() < kMaxParams) params_ += static_cast<char>(byte);
  } else if (byte == kEsc) {
    state_ = State::kEscape;  // a broken sequence, and a new one starts
  } else {
    Reset();  // a broken sequence: drop it with this byte
  }
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  Reset();
  if (!PlainParams(params_) || params_.size() >= kMaxParams) return;
  bool numbered = final_byte == '~' || final_byte == '^' || final_byte == '@' || final_byte == '$';
  uint8_t scan = numbered ? NumberKey(FirstParam(params_)) : LetterKey(final_byte);
  if (scan && WithCtrl(params_, final_byte)) scan = CtrlForm(scan);
  if (scan) Extended(scan);
}

// ESC [ [ A..E: F1 to F5 of the Linux console; only F5 is a key of ours.
void KeyDecoder::LinuxFunction(uint8_t byte) {
  Reset();
  if (byte == 'E') Extended(kScanF5);
}

void KeyDecoder::Ss3(uint8_t byte) {
  Reset();
  // rxvt sends Ctrl and the cursor keys as ESC O a to ESC O d.
  uint8_t scan = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'd') ? LetterKey(byte) : 0;
  // PuTTY's VT100+ keys send F5 to F8 as ESC O T to ESC O W.
  if (byte >= 'T' && byte <= 'W') scan = static_cast<uint8_t>(kScanF5 + (byte - 'T'));
  if (scan) Extended(scan);
}

void KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    FinishUtf8();
    return Ground(byte);
  }
  utf8_bytes_ += static_cast<char>(byte);
  if (--utf8_left_ == 0) FinishUtf8();
}

void KeyDecoder::FinishUtf8() {
  Reset();
  char32_t cp = 0;
  if (utf8_left_ == 0) {
    auto lead = static_cast<uint8_t>(utf8_bytes_[0]);
    cp = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
    for (size_t i = 1; i < utf8_bytes_.size(); ++i) cp = (cp << 6) | (utf8_bytes_[i] & 0x3F);
  }
  int cp866 = cp ? Cp866FromUnicode(cp) : -1;
  if (cp866 >= 128) {
    keys_.push_back(static_cast<uint8_t>(cp866));
  } else {
    keys_.insert(keys_.end(), utf8_bytes_.begin(), utf8_bytes_.end());
  }
}

void KeyDecoder::Extended(uint8_t scan) {
  if (!function_keys_ && scan >= kScanF5 && scan <= kScanF8) return;
  keys_.push_back(0);
  keys_.push_back(scan);
}

}  // namespace zelvane
