// The tool's modal boxes on Windows (the verdicts, the refusal): the
// system's message box with one OK button, placed as the Qt window places
// its own (TConferencia::Canto_Da_Caixa): centred on the screen, its button
// never under the pointer.
#pragma once

#include <windows.h>

#include <string_view>

void Caixa(HWND dono, std::u16string_view titulo, std::u16string_view texto, bool erro);
