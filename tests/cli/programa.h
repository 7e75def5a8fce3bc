// The program under test, for tests that start it themselves.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

// In a child: becomes validar-ie with `args`.
[[noreturn]] inline void Executar_Validar_Ie(std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(VALIDAR_IE)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(VALIDAR_IE, argv.data());
  ::_exit(127);
}
