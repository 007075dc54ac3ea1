#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane {
namespace {

// Marks a pause in the input longer than the lone-Esc timeout. Between other
// parts the bytes arrive in separate reads but without a pause.
const std::string kPause = "<pause>";

struct Case {
  const char* name;
  std::vector<std::string> input;
  std::vector<int> keys;
};

// Feeds the parts as the console would, and ends with silence, so a
// sequence left waiting at the end meets its timeout.
// With the bulk-mark keys in use, as the list makes them while MarkKeys is on.
std::vector<int> Decode(const std::vector<std::string>& input, bool utf8 = false,
                        bool function_keys = true) {
  KeyDecoder decoder(utf8);
  decoder.set_function_keys(function_keys);
  std::vector<int> keys;
  auto drain = [&] {
    while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  };
  for (const std::string& part : input) {
    if (part == kPause) {
      if (decoder.Pending()) decoder.Timeout();
    } else {
      decoder.Feed(part);
    }
    drain();
  }
  if (decoder.Pending()) decoder.Timeout();
  drain();
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

const std::vector<Case> kCases = {
    // Plain bytes.
    {"letters and Enter", {"ab\r"}, {'a', 'b', 13}},
    {"Tab, Backspace and DEL as Backspace", {"\t\b\x7f"}, {9, 8, 8}},
    {"Ctrl-C byte", {"\x03"}, {3}},
    {"high bytes stay bytes", {"\x80\xff"}, {0x80, 0xff}},
    // A bare 0 would make the next key a scan code: NUL then S would delete.
    {"NUL is Ctrl-@", {std::string("\0S", 2)}, {0, 3, 'S'}},
    // xterm normal cursor mode.
    {"xterm arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"xterm Home End", {"\x1b[H\x1b[F"}, {0, 71, 0, 79}},
    // xterm application cursor mode.
    {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"SS3 Home End", {"\x1bOH\x1bOF"}, {0, 71, 0, 79}},
    // VT220, Linux console and PuTTY.
    {"VT220 editing keys",
     {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~"},
     {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
    // rxvt.
    {"rxvt Home End", {"\x1b[7~\x1b[8~"}, {0, 71, 0, 79}},
    {"rxvt Ctrl and Shift forms", {"\x1b[7^\x1b[3$\x1b[5@\x1b[a"}, {0, 119, 0, 83, 0, 73, 0, 72}},
    {"rxvt Ctrl and the cursor keys", {"\x1bOa\x1bOb\x1bOc\x1bOd"}, {0, 72, 0, 80, 0, 77, 0, 75}},
    // Ctrl-Home and Ctrl-End have scan codes of their own.
    {"xterm Ctrl-Home Ctrl-End", {"\x1b[1;5H\x1b[1;5F"}, {0, 119, 0, 117}},
    {"xterm Ctrl with Shift or Alt", {"\x1b[1;6H\x1b[1;7F\x1b[1;8H"}, {0, 119, 0, 117, 0, 119}},
    {"rxvt Ctrl-Home Ctrl-End", {"\x1b[7^\x1b[8^\x1b[7@\x1b[8@"}, {0, 119, 0, 117, 0, 119, 0, 117}},
    {"VT220 style with Ctrl",
     {"\x1b[1;5~\x1b[4;5~\x1b[7;5~\x1b[8;5~"},
     {0, 119, 0, 117, 0, 119, 0, 117}},
    {"Shift and Alt alone leave Home", {"\x1b[1;2H\x1b[1;3H\x1b[7$"}, {0, 71, 0, 71, 0, 71}},
    {"an overlong modifier is no Ctrl", {"\x1b[1;99999H"}, {0, 71}},
    // Other modifiers map to the plain key.
    {"xterm Ctrl-Up", {"\x1b[1;5A"}, {0, 72}},
    {"xterm Shift-End", {"\x1b[1;2F"}, {0, 79}},
    {"xterm Ctrl-PgDn", {"\x1b[6;5~"}, {0, 81}},
    // F5 to F8: xterm, VT220, rxvt and PuTTY alike; the Linux console's own F5.
    {"F5 to F8", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~"}, {0, 63, 0, 64, 0, 65, 0, 66}},
    {"F5 to F8 with modifiers", {"\x1b[15;5~\x1b[19;2~"}, {0, 63, 0, 66}},
    {"Linux console F5", {"\x1b[[Ex"}, {0, 63, 'x'}},
    {"PuTTY VT100+ F5 to F8", {"\x1bOT\x1bOU\x1bOV\x1bOW\x1bOX"}, {0, 63, 0, 64, 0, 65, 0, 66}},
    // Esc alone and with a key.
    {"lone Esc", {"\x1b"}, {27}},
    {"lone Esc between keys", {"a\x1b", kPause, "b"}, {'a', 27, 'b'}},
    {"Esc, pause, then [A are keys", {"\x1b", kPause, "[A"}, {27, '[', 'A'}},
    {"Alt-x", {"\x1bx"}, {27, 'x'}},
    {"Esc then DEL", {"\x1b\x7f"}, {27, 8}},
    {"Esc Esc", {"\x1b\x1b", kPause}, {27, 27}},
    {"Esc before a sequence", {"\x1b\x1b[B"}, {27, 0, 80}},
    // Unknown and malformed sequences vanish whole.
    {"function keys but F5 to F8", {"\x1bOP\x1b[11~\x1b[20~\x1b[24;2~x"}, {'x'}},
    {"Linux console F1", {"\x1b[[Ax"}, {'x'}},
    {"unknown CSI finals", {"\x1b[Z\x1b[E\x1b[G\x1b[2Jx"}, {'x'}},
    {"mouse and private reports", {"\x1b[<0;10;5M\x1b[?1;2cx"}, {'x'}},
    {"intermediate bytes", {"\x1b[1 qx"}, {'x'}},
    {"unknown tilde number", {"\x1b[9~\x1b[99999~x"}, {'x'}},
    {"overlong parameters", {"\x1b[" + std::string(40, '1') + "~x"}, {'x'}},
    {"CSI broken by a control byte", {"\x1b[1\x03x"}, {'x'}},
    {"CSI broken by a new Esc", {"\x1b[1\x1b[Ax"}, {0, 72, 'x'}},
    {"unfinished CSI at a pause", {"\x1b[1;", kPause, "x"}, {'x'}},
    {"unfinished SS3 at a pause", {"\x1bO", kPause, "x"}, {'x'}},
    // Split delivery without a pause.
    {"CSI one byte at a time", {"\x1b", "[", "1", ";", "5", "A"}, {0, 72}},
    {"SS3 split", {"\x1b", "O", "H"}, {0, 71}},
    {"tilde split", {"\x1b[", "3", "~"}, {0, 83}},
    {"Linux F1 split", {"\x1b[", "[", "B", "y"}, {'y'}},
};

TEST(KeyDecoderTest, DecodesEveryFamily) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(c.input), c.keys) << c.name;
  }
}

// Without MarkKeys the keys F5 to F8 vanish whole, as every function key did.
TEST(KeyDecoderTest, FunctionKeysAreSwallowedUnlessInUse) {
  for (const char* keys :
       {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~x", "\x1b[15;5~x", "\x1b[[Ex", "\x1bOT\x1bOWx"}) {
    EXPECT_EQ(Decode({keys}, false, false), std::vector<int>{'x'}) << keys;
  }
}

TEST(KeyDecoderTest, DecodesEveryFamilyOneByteAtATime) {
  for (const Case& c : kCases) {
    std::vector<std::string> bytes;
    for (const std::string& part : c.input) {
      if (part == kPause) {
        bytes.push_back(part);
      } else {
        for (char ch : part) bytes.emplace_back(1, ch);
      }
    }
    EXPECT_EQ(Decode(bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, PendingOnlyInsideASequence) {
  KeyDecoder decoder;
  decoder.Feed("a");
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(decoder.HasKey());  // the 'a' is not held back by the Esc
  decoder.Feed("[");
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("A");
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, Utf8CyrillicBecomesCp866) {
  struct Utf8Case {
    const char* name;
    std::vector<std::string> input;
    std::vector<int> keys;
  };
  const std::vector<Utf8Case> cases = {
      {"А я Ё ё", {"\xd0\x90\xd1\x8f\xd0\x81\xd1\x91"}, {0x80, 0xef, 0xf0, 0xf1}},
      {"split letter", {"\xd0", "\x96"}, {0x86}},
      {"no CP866 form: raw bytes", {"\xc3\xa9"}, {0xc3, 0xa9}},
      {"symbol mapping to a control byte: raw bytes", {"\xe2\x86\x90"}, {0xe2, 0x86, 0x90}},
      {"cut short by ASCII", {"\xd0q"}, {0xd0, 'q'}},
      {"cut short by a pause", {"\xd0", kPause, "q"}, {0xd0, 'q'}},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Decode(c.input, true), c.keys) << c.name;
  }
  EXPECT_EQ(Decode({"\xd0\x90"}, false), (std::vector<int>{0xd0, 0x90})) << "not UTF-8";
}

}  // namespace
}  // namespace zelvane
