/* Holds files open as another program would (Excel keeps the workbook it
   shows so), shared with no one, until its standard input ends; the file
   "segurando" says they are held.
     segurar.exe ARQUIVO... */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    if (CreateFileW(argv[i], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL) == INVALID_HANDLE_VALUE) {
      fprintf(stderr, "segurar: %ls: error %lu\n", argv[i], GetLastError());
      return 1;
    }
  }
  CloseHandle(CreateFileW(L"segurando", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
  char c;
  DWORD lidos;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &lidos, NULL) && lidos > 0) {
  }
  return 0;
}
