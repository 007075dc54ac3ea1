// Case folding for code page 866 text (Latin and Russian letters) and the
// exchange of two strings.
#ifndef ZELVANE_TEXT_UPPER_H_
#define ZELVANE_TEXT_UPPER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane {

// The longest text a string holds.
constexpr size_t kMaxString = 255;

uint8_t UpperChar(uint8_t c);
void UpperString(std::string& s);
// Plain ASCII folding, a..z only: command-line letters and y/n answers.
uint8_t AsciiUpper(uint8_t c);
// Equal but for the case of ASCII letters: file names and extensions.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);
void SwapStrings(std::string& a, std::string& b);
// The first kMaxString characters: what a string can hold of a longer text.
std::string Capped(std::string_view text, size_t capacity = kMaxString);

}  // namespace zelvane

#endif  // ZELVANE_TEXT_UPPER_H_
