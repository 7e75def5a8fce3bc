#include "separador_data.h"

#include <langinfo.h>

char16_t Separador_Data() { return Separador_Do_Formato(nl_langinfo(D_FMT)); }

char16_t Separador_Do_Formato(const char* formato) {
  // The first character that is neither part of a conversion nor a letter,
  // digit or blank.
  for (const char* p = formato; p && *p; ++p) {
    if (*p == '%') {
      if (*++p == '\0') break;
      if ((*p == 'E' || *p == 'O') && p[1] != '\0') ++p;  // modifiers: %Ey, %Od
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool letra = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (c < 0x80 && !letra && !(c >= '0' && c <= '9') && c != ' ') return static_cast<char16_t>(c);
  }
  return u'/';
}
