// Case folding for code page 866 text: the Latin and Russian letters by the
// code page's rule, and plain ASCII folding where the platform's rule applies.
#ifndef ZELVANE_TEXT_UPPER_H_
#define ZELVANE_TEXT_UPPER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane {

uint8_t UpperChar(uint8_t c);
void UpperString(std::string& s);
// Plain ASCII folding, a..z only: command-line letters and y/n answers.
uint8_t AsciiUpper(uint8_t c);
// Equal but for the case of ASCII letters: file names and extensions.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace zelvane

#endif  // ZELVANE_TEXT_UPPER_H_
