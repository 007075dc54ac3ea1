// Code page 866 (the Russian DOS code page) as a DOS text screen shows it:
// every byte, control bytes included, as a visible glyph, so that data can
// never drive the terminal.
#ifndef ZELVANE_CODEC_CP866_H_
#define ZELVANE_CODEC_CP866_H_

#include <cstdint>
#include <string>

namespace zelvane {

// The cells of the list's scroll marks (a terminal without their glyphs shows
// ASCII stand-ins for them).
constexpr char kUpMark = 30;
constexpr char kDownMark = 31;

// The glyph a DOS screen shows for a CP866 byte; 0 shows as a space.
char32_t Cp866ToUnicode(uint8_t byte);

// The CP866 byte showing this code point, or -1 when there is none.
int Cp866FromUnicode(char32_t code_point);

void AppendUtf8(std::string& out, char32_t cp);

// Whether the locale named by the first set one of LC_ALL, LC_CTYPE, LANG is
// UTF-8. Null or empty arguments count as unset.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);
// The same for this process's environment.
bool LocaleIsUtf8();

}  // namespace zelvane

#endif  // ZELVANE_CODEC_CP866_H_
