#include "separador_data.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>

// The user's short date picture ("dd/MM/yyyy", "dd.MM.yyyy"), read as a
// format is below: its letters, and any text it quotes, stand for fields.
char16_t Separador_Data() {
  wchar_t figura[80];
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, figura, 80) == 0) return u'/';
  std::string ascii;
  bool citado = false;
  for (const wchar_t* c = figura; *c; ++c) {
    if (*c == L'\'') citado = !citado;
    ascii += citado || *c == L'\'' || *c >= 0x80 ? 'x' : static_cast<char>(*c);
  }
  return Separador_Do_Formato(ascii.c_str());
}
#else
#include <langinfo.h>

char16_t Separador_Data() { return Separador_Do_Formato(nl_langinfo(D_FMT)); }
#endif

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
