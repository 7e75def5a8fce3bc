// The system's date separator, from its own date format ("/" in the C and
// Brazilian locales, "." in German ones).
#pragma once

char16_t Separador_Data();
// The separator of a strftime date format such as "%d.%m.%Y"; "/" when it has none.
char16_t Separador_Do_Formato(const char* formato);
