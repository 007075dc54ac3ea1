/*
 * Converts text in a named character set to screen cells and to the locale's set, and back, and
 * puts output streams through the same conversion. The constructor decodes an 8-bit set's 256
 * bytes once into a table that later calls index, while UTF-8 goes through the codec a character
 * at a time. ToCells and ToLocale start from Decode; FromLocale and FromCells end in Encode.
 * LocaleBuffer holds text until a newline, a flush or its destruction and converts it in one
 * piece, which joins a character split between two writes.
 */
#include "text/file_charset.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/charset.h"
#include "codec/cp866.h"

namespace zelvane {
namespace {

const char* const kKnownSets[] = {"CP866", "KOI8-R", "CP1251", "UTF-8"};

// ASCII is the same in every set of the table: it passes as it is, control
// bytes too, which the screen draws as it always did.
bool IsAscii(char32_t cp) { return cp < 128; }

template <size_t N>
bool NamedIn(const std::string& name, const char* const (&sets)[N]) {
  return std::any_of(std::begin(sets), std::end(sets),
                     [&name](const char* set) { return strcasecmp(name.c_str(), set) == 0; });
}

// ASCII keeps its place; another character takes the place of its byte in
// code page 866, so that А..Я, а..я and Ё, ё fall where 866 puts them. The
// glyphs 866 shows for control bytes are not its characters: a character
// found only there, or one 866 lacks, or a byte that decodes to none, comes
// after every character of 866, by its own byte.
ByteRanks Cp866Ranks(const std::array<char32_t, 256>& decoded) {
  std::array<int, 256> place{};
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = decoded[static_cast<size_t>(b)];
    const int in866 = cp == kNoCharacter || IsAscii(cp) ? -1 : Cp866FromUnicode(cp);
    if (b < 128 && IsAscii(cp)) {
      place[static_cast<size_t>(b)] = b;
    } else {
      // Adding 256 puts these bytes above every 866 place. In CP1251, № (0xB9) gets its 866 byte,
      // 252, while Ђ (0x80) gets 256 + 128 = 384.
      place[static_cast<size_t>(b)] = in866 >= 128 ? in866 : 256 + b;
    }
  }
  std::array<uint8_t, 256> bytes{};
  for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b);
  std::sort(bytes.begin(), bytes.end(),
            [&place](uint8_t a, uint8_t b) { return place[a] < place[b]; });
  ByteRanks ranks{};
  // The sorted list gives a byte for each rank; this inverts it to give a rank for each byte.
  // KOI8-R's А (0xE1) has place 128, right after ASCII, so its rank is 128.
  for (size_t rank = 0; rank < bytes.size(); ++rank)
    ranks[bytes[rank]] = static_cast<uint8_t>(rank);
  return ranks;
}

}  // namespace

bool FileCharset::Known(const std::string& name) { return NamedIn(name, kKnownSets); }

bool IsRawCodeset(const std::string& codeset) {
  const char* const raw[] = {"", "ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};
  return NamedIn(codeset, raw);
}

FileCharset::FileCharset(const std::string& name, const std::string& locale_codeset)
    : on_(true),
      utf8_(IsUtf8Codeset(name)),
      raw_locale_(IsRawCodeset(locale_codeset)),
      files_(std::make_shared<Codec>(name)),
      locale_(std::make_shared<Codec>(locale_codeset)) {
  // Leaves decoded_ unfilled and the ranks in byte order, which for UTF-8 is also code point
  // order. Code that indexes decoded_ must therefore rule out utf8_ first.
  if (utf8_) {
    folding_ = Folding::Utf8();
    return;
  }
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    size_t pos = 0;
    decoded_[b] = files_->Next(std::string_view(&byte, 1), &pos);
  }
  // Code page 866 folds and sorts as it always did, named or not.
  if (strcasecmp(name.c_str(), "CP866") == 0) return;
  folding_ = Folding::OfBytes(decoded_);
  tag_ranks_ = Cp866Ranks(decoded_);
}

std::vector<char32_t> FileCharset::Decode(std::string_view text) const {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  if (!utf8_) {
    for (char c : text) chars.push_back(decoded_[static_cast<uint8_t>(c)]);
    return chars;
  }
  // The loop ends only because Next moves pos on even when it finds no character: the bytes D0 FF
  // yield two kNoCharacter entries.
  for (size_t pos = 0; pos < text.size();) chars.push_back(files_->Next(text, &pos));
  return chars;
}

bool FileCharset::Encode(char32_t cp, std::string* out) const {
  if (IsAscii(cp)) {
    *out += static_cast<char>(cp);
    return true;
  }
  if (utf8_) {
    AppendUtf8(*out, cp);
    return true;
  }
  // The table holds kNoCharacter for bytes such as CP1251's 0x98, so FromLocale rules that value
  // out before calling, lest it match here.
  for (int b = 128; b < 256; ++b) {
    if (decoded_[b] != cp) continue;
    *out += static_cast<char>(b);
    return true;
  }
  return false;
}

std::string FileCharset::ToCells(std::string_view text) const {
  if (!on_) return std::string(text);
  std::string cells;
  cells.reserve(text.size());
  for (char32_t cp : Decode(text)) {
    int cell = -1;
    if (cp != kNoCharacter) cell = IsAscii(cp) ? static_cast<int>(cp) : Cp866FromUnicode(cp);
    cells += cell < 0 ? '?' : static_cast<char>(cell);
  }
  return cells;
}

std::string FileCharset::ToLocale(std::string_view text) const {
  // Returning before Decode keeps undecodable bytes intact, where the loop below would turn them
  // into '?'.
  if (!on_ || raw_locale_) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : Decode(text)) {
    if (cp != kNoCharacter && IsAscii(cp)) {
      out += static_cast<char>(cp);
    } else if (cp == kNoCharacter || !locale_->Append(cp, &out)) {
      out += '?';
    }
  }
  return out;
}

std::string FileCharset::FromLocale(std::string_view text) const {
  if (!on_ || raw_locale_) return std::string(text);
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = locale_->Next(text, &pos);
    // One failure drops everything converted so far, so the result never mixes two sets.
    if (cp == kNoCharacter || !Encode(cp, &out)) return std::string(text);
  }
  return out;
}

std::string_view FileCharset::FirstCharacter(std::string_view text) const {
  // Without a set utf8_ is false and files_ is null, so that case has to leave here.
  if (text.empty() || !utf8_) return text.substr(0, 1);
  size_t pos = 0;
  if (files_->Next(text, &pos) == kNoCharacter) pos = 1;
  return text.substr(0, pos);
}

char32_t FileCharset::FirstCodePoint(std::string_view text) const {
  // Without a set the table is all zeros and would give 0 instead of kNoCharacter.
  if (!on_ || text.empty()) return kNoCharacter;
  if (!utf8_) return decoded_[static_cast<uint8_t>(text[0])];
  size_t pos = 0;
  return files_->Next(text, &pos);
}

bool FileCharset::FromCells(std::string_view cells, std::string* text) const {
  if (!on_) {
    *text = std::string(cells);
    return true;
  }
  text->clear();
  // Stops at the first cell the set lacks, leaving the earlier ones in text: for CP1251, cells 8C
  // C9 return false with CC stored.
  return std::all_of(cells.begin(), cells.end(), [this, text](char c) {
    const auto cell = static_cast<uint8_t>(c);
    return Encode(cell < 128 ? cell : Cp866ToUnicode(cell), text);
  });
}

bool LocaleBuffer::Pass() {
  if (pending_.empty()) return !failed_;
  std::string converted;
  if (!charset_.PassesToLocale()) converted = charset_.ToLocale(pending_);
  const std::string& line = charset_.PassesToLocale() ? pending_ : converted;
  const auto size = static_cast<std::streamsize>(line.size());
  // A stream without a buffer writes nowhere.
  if (to_ == nullptr || to_->sputn(line.data(), size) != size) failed_ = true;
  // Cleared only after the write, since line may refer to pending_ itself. A line that failed is
  // dropped too, and failed_ stays set for later calls.
  pending_.clear();
  return !failed_;
}

// Held text has to go out first, or bytes written now would overtake it.
bool LocaleBuffer::Direct() const { return pending_.empty() && charset_.PassesToLocale(); }

LocaleBuffer::int_type LocaleBuffer::overflow(int_type c) {
  // An eof argument carries no character to write, so it reports success with a value other than
  // eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (Direct()) {
    if (to_ == nullptr ||
        traits_type::eq_int_type(to_->sputc(traits_type::to_char_type(c)), traits_type::eof())) {
      failed_ = true;
      return traits_type::eof();
    }
    return c;
  }
  pending_ += traits_type::to_char_type(c);
  if (pending_.back() == '\n' && !Pass()) return traits_type::eof();
  return c;
}

std::streamsize LocaleBuffer::xsputn(const char* s, std::streamsize n) {
  if (Direct()) {
    const std::streamsize put = to_ == nullptr ? 0 : to_->sputn(s, n);
    if (put != n) failed_ = true;
    return put;
  }
  // A line at a time: a command prints tens of thousands of paths.
  std::streamsize done = 0;
  while (done < n) {
    const auto rest = static_cast<size_t>(n - done);
    const void* end = std::memchr(s + done, '\n', rest);
    // The part includes its newline. "ab\ncd" passes on 3 bytes, then holds the other 2, and 5 is
    // returned.
    const size_t part = end == nullptr ? rest : static_cast<const char*>(end) - (s + done) + 1;
    pending_.append(s + done, part);
    // The count leaves out the line that failed, though earlier lines of this call have gone out.
    if (end != nullptr && !Pass()) return done;
    done += static_cast<std::streamsize>(part);
  }
  return n;
}

// Sends an unfinished line before flushing the target, and reports -1 if any earlier write failed.
int LocaleBuffer::sync() { return Pass() && to_ != nullptr && to_->pubsync() == 0 ? 0 : -1; }

}  // namespace zelvane
