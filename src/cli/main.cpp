// validar-ie: checks state registration numbers from the command line, one
// at a time or by the million.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CKIE.h"
#include "lote.h"

namespace {

constexpr std::string_view ajuda = R"(Uso:
  validar-ie [--explica] UF NUMERO   confere um número
  validar-ie [--explica] ARQUIVO     confere as linhas "UF<TAB>NUMERO" do arquivo
  validar-ie [--explica] -           o mesmo, lendo da entrada padrão
  validar-ie --mascara UF            mostra a máscara de entrada do estado

O NUMERO pode vir com os separadores da máscara (pontos, traços, barras).
Nas linhas do lote, sem tabulação, o separador é o primeiro ";" ou ",".
Cada linha de entrada dá uma linha de saída: UF, NUMERO e o veredito
(valida, invalida ou erro), separados por tabulação; as contagens vão
para a saída de erros.

Opções:
  --explica, --explain   diz por que o número não foi validado
  --mascara UF           mostra a máscara de entrada do estado
  -h, --help             mostra esta ajuda
  --version              mostra a versão

Situação de saída: 0 válida (no lote, todas válidas); 1 não validada
(no lote, alguma não validada); 2 uso ou leitura incorretos; 3 o número
não tem nenhum dígito.
)";

int uso(std::string_view mensagem) {
  std::fprintf(stderr, "validar-ie: %.*s\nUse \"validar-ie --help\" para ver as opções.\n",
               static_cast<int>(mensagem.size()), mensagem.data());
  return 2;
}

void escrever(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

int conferir_um(std::string_view uf, std::string_view numero, bool explica) {
  const ckie::Analise a = ckie::Analisar(numero, uf);
  switch (a.veredito) {
    case ckie::Veredito::valida: escrever("A IE fornecida foi validada.\n"); break;
    case ckie::Veredito::invalida: escrever("A IE fornecida não foi validada.\n"); break;
    case ckie::Veredito::erro: escrever("Um erro foi encontrado no processo de validação.\n"); break;
  }
  if (explica && a.veredito != ckie::Veredito::valida) {
    escrever(ckie::Explicar(a));
    escrever("\n");
  }
  return a.veredito == ckie::Veredito::valida ? 0 : a.veredito == ckie::Veredito::invalida ? 1 : 3;
}

int conferir_lote(const std::string& caminho, bool explica) {
  int fd = STDIN_FILENO;
  if (caminho != "-") {
    fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) {
        std::fprintf(stderr, "validar-ie: arquivo não encontrado: %s\n", caminho.c_str());
      } else {
        std::fprintf(stderr, "validar-ie: não foi possível abrir %s: %s\n", caminho.c_str(), std::strerror(errno));
      }
      return 2;
    }
  }
  ckie::lote::Saida_Arquivo saida(STDOUT_FILENO);
  ckie::lote::Leitor leitor(saida, explica);
  const bool lido = ckie::lote::Ler(fd, leitor);
  const int erro_leitura = errno;
  if (fd != STDIN_FILENO) ::close(fd);
  if (!lido) {
    std::fprintf(stderr, "validar-ie: erro ao ler %s: %s\n", caminho.c_str(), std::strerror(erro_leitura));
    return 2;
  }
  if (!saida.esvaziar()) {
    std::fprintf(stderr, "validar-ie: erro ao escrever: %s\n", std::strerror(errno));
    return 2;
  }
  const ckie::lote::Contagem& c = leitor.contagem();
  std::fprintf(stderr, "validar-ie: %llu linhas: %llu valida, %llu invalida, %llu erro\n",
               static_cast<unsigned long long>(c.linhas()), static_cast<unsigned long long>(c.valida),
               static_cast<unsigned long long>(c.invalida), static_cast<unsigned long long>(c.erro));
  return c.linhas() == c.valida ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool explica = false;
  const char* mascara = nullptr;
  std::vector<std::string_view> posicionais;
  bool opcoes = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (!opcoes || a == "-" || a.empty() || a[0] != '-') {
      posicionais.push_back(a);
    } else if (a == "--") {
      opcoes = false;
    } else if (a == "--explica" || a == "--explain") {
      explica = true;
    } else if (a == "--mascara") {
      if (++i == argc) return uso("--mascara precisa de uma UF");
      mascara = argv[i];
    } else if (a == "-h" || a == "--help") {
      escrever(ajuda);
      return 0;
    } else if (a == "--version") {
      escrever("validar-ie 1.0.0\n");
      return 0;
    } else {
      return uso("opção desconhecida: " + std::string(a));
    }
  }

  if (mascara) {
    if (!posicionais.empty()) return uso("--mascara não leva outros argumentos");
    const std::string_view m = ckie::Mascara(mascara);
    if (m.empty()) {
      std::fprintf(stderr, "validar-ie: estado desconhecido: %s\n", mascara);
      return 1;
    }
    escrever(m);
    escrever("\n");
    return 0;
  }
  switch (posicionais.size()) {
    case 1: return conferir_lote(std::string(posicionais[0]), explica);
    case 2: return conferir_um(posicionais[0], posicionais[1], explica);
    case 0: return uso("faltam argumentos");
    default: return uso("argumentos demais");
  }
}
