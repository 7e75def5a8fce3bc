// UTF-16 text (QString's, Win32's, the entry field's) as the UTF-8 the
// engine reads; a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace ckie {

inline std::string Utf8(std::u16string_view texto) {
  std::string utf8;
  utf8.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char32_t c = texto[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < texto.size() && texto[i + 1] >= 0xDC00 && texto[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;  // a lone surrogate
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace ckie
