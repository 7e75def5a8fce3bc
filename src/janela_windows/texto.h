// Win32's UTF-16 (wchar_t) and the model's (char16_t) are the same text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring ws(std::u16string_view s) { return {reinterpret_cast<const wchar_t*>(s.data()), s.size()}; }
inline std::u16string u16(std::wstring_view s) { return {reinterpret_cast<const char16_t*>(s.data()), s.size()}; }

// A window's text.
inline std::u16string Texto_De(HWND janela) {
  std::wstring texto(static_cast<std::size_t>(::GetWindowTextLengthW(janela)) + 1, L'\0');
  texto.resize(static_cast<std::size_t>(::GetWindowTextW(janela, texto.data(), static_cast<int>(texto.size()))));
  return u16(texto);
}
