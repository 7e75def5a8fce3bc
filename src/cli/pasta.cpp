// A workbook's batch. Each row's state and number cells go to the CSV
// batch's own `Julgar` as a two-field record, so a sheet's verdicts and
// reasons are the CSV's word for word; the header is told by `Decidir`.
#include "pasta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "planilha.h"

namespace ckie::lote {

namespace {

// Keeps what `Julgar` writes, to take the verdict from it.
class Coletor final : public Saida {
 public:
  Coletor() : Saida(0) {}
  std::string texto;

 protected:
  bool despejar(const char* dados, std::size_t n) override {
    texto.append(dados, n);
    return true;
  }
};

// `t` as a field: quoted when it holds the separator, a quote or a line break.
void campo(std::string& r, std::string_view t, char separador) {
  const char especiais[] = {separador, '"', '\r', '\n', '\0'};
  if (t.find_first_of(especiais) == std::string_view::npos) {
    r += t;
    return;
  }
  r += '"';
  for (const char c : t) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
}

// Tab-separated fields, each perhaps quoted.
std::vector<std::string> separar(std::string_view s) {
  std::vector<std::string> campos(1);
  bool aspas = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (aspas) {
      if (c != '"') campos.back() += c;
      else if (i + 1 < s.size() && s[i + 1] == '"') campos.back() += '"', ++i;
      else aspas = false;
    } else if (c == '"') {
      aspas = true;
    } else if (c == '\t') {
      campos.emplace_back();
    } else {
      campos.back() += c;
    }
  }
  return campos;
}

const std::string vazia;

class Juiz final : public planilha::Visitante {
 public:
  Juiz(const Pedido_Pasta& p, std::size_t largura, Saida* csv, const volatile std::sig_atomic_t* sinal)
      : pedido_(p), largura_(largura), csv_(csv), sinal_(sinal) {}

  void linha(const planilha::Linha& l, planilha::Acrescimo& a) override {
    if (sinal_ && *sinal_) throw planilha::Interrompida();
    vazias_ate(l.numero);
    proxima_ = l.numero + l.repeticoes;
    if (!decidido_ && decidir(l)) {
      a.textos = {"veredito"};
      if (pedido_.opcoes.explica) a.textos.emplace_back("motivo");
      a.cabecalho = true;
      escrever(l, a.textos, 1);
      return;
    }
    registro_.clear();
    campo(registro_, celula(l, uf_), '\t');
    registro_ += '\t';
    campo(registro_, celula(l, ie_), '\t');
    const Contagem antes = contagem;
    Julgar(configuracao_, registro_, "\n", coletor_, contagem);
    coletor_.esvaziar();
    std::string_view novas = coletor_.texto;
    novas.remove_prefix(registro_.size() + 1);  // the record and the separator before the verdict
    novas.remove_suffix(1);                     // the line end
    a.textos = separar(novas);
    coletor_.texto.clear();
    // A row the sheet repeats counts as many times.
    const std::uint64_t mais = l.repeticoes - 1;
    contagem.valida += mais * (contagem.valida - antes.valida);
    contagem.invalida += mais * (contagem.invalida - antes.invalida);
    contagem.erro += mais * (contagem.erro - antes.erro);
    contagem.isento += mais * (contagem.isento - antes.isento);
    escrever(l, a.textos, l.repeticoes);
  }

  Contagem contagem;

 private:
  static const std::string& celula(const planilha::Linha& l, std::size_t i) {
    return i < l.celulas.size() ? l.celulas[i] : vazia;
  }

  // The columns, from the first row with content; true when it names them.
  bool decidir(const planilha::Linha& l) {
    std::string r;
    for (std::size_t i = 0; i < std::max(largura_, l.celulas.size()); ++i) {
      if (i > 0) r += '\t';
      campo(r, celula(l, i), '\t');
    }
    Opcoes o = pedido_.opcoes;
    o.separador = '\t';
    Decisao d = Decidir(r, "\n", o);
    // A column named by letters (C, AB) that is no header's name.
    for (int vez = 0; vez < 2 && !d.erro.empty(); ++vez) {
      Coluna& c = d.erro.starts_with("--uf:") ? o.uf : o.ie;
      if (!d.erro.starts_with("--uf:") && !d.erro.starts_with("--ie:")) break;
      const long k = planilha::Coluna_Das_Letras(c.nome);
      if (k < 0) break;
      c = {static_cast<std::size_t>(k) + 1, ""};
      d = Decidir(r, "\n", o);
    }
    if (!d.erro.empty()) throw planilha::Erro(d.erro);
    configuracao_ = d.configuracao;
    uf_ = configuracao_.coluna_uf, ie_ = configuracao_.coluna_ie;
    // The cells judged as a record of their own: state, then number.
    configuracao_.coluna_uf = 0, configuracao_.coluna_ie = 1;
    configuracao_.campos = 2;
    configuracao_.exatos = false;
    configuracao_.aspas = false;
    configuracao_.separador = '\t';
    configuracao_.fim = "\n";
    decidido_ = true;
    return d.cabecalho;
  }

  // Rows without content before row `numero`, in the CSV: empty records.
  void vazias_ate(std::uint64_t numero) {
    if (!csv_) return;
    for (; proxima_ < numero; ++proxima_) {
      std::string r(largura_ + (pedido_.opcoes.explica ? 1 : 0), pedido_.separador);
      r += '\n';
      csv_->escrever(r);
    }
  }

  void escrever(const planilha::Linha& l, const std::vector<std::string>& novas, std::uint64_t vezes) {
    if (!csv_) return;
    std::string r;
    for (std::size_t i = 0; i < largura_; ++i) {
      if (i > 0) r += pedido_.separador;
      campo(r, celula(l, i), pedido_.separador);
    }
    for (const std::string& t : novas) {
      r += pedido_.separador;
      campo(r, t, pedido_.separador);
    }
    r += '\n';
    for (std::uint64_t k = 0; k < vezes; ++k) csv_->escrever(r);
    if (csv_->falhou()) throw planilha::Erro_Escrita("erro ao escrever");
  }

  const Pedido_Pasta& pedido_;
  std::size_t largura_;
  Saida* csv_;
  const volatile std::sig_atomic_t* sinal_;
  bool decidido_ = false;
  Configuracao configuracao_;
  std::size_t uf_ = 0, ie_ = 1;
  std::uint64_t proxima_ = 1;
  std::string registro_;
  Coletor coletor_;
};

}  // namespace

Resultado_Pasta Conferir_Pasta(const Pedido_Pasta& p, const volatile std::sig_atomic_t* sinal) {
  Resultado_Pasta r;
  try {
    planilha::TPasta pasta(p.entrada);
    pasta.Interromper_Com(sinal);
    const char* tipo = pasta.tipo() == planilha::Tipo::xlsx ? "xlsx" : "ods";
    if (!p.csv && p.formato != tipo)
      throw planilha::Erro(std::string("a planilha é .") + tipo + ": a saída é ." + tipo + " ou .csv");
    const std::size_t i = pasta.planilha(p.planilha);
    const std::size_t largura = pasta.colunas(i);
    if (p.csv) {
      const int fd = ::open(p.destino.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) throw planilha::Erro_Escrita("não foi possível escrever " + p.destino + ": " + std::strerror(errno));
      Saida_Arquivo saida(fd);
      Juiz juiz(p, largura, &saida, sinal);
      try {
        pasta.Ler(i, juiz);
      } catch (...) {
        ::close(fd);
        throw;
      }
      const bool escrito = saida.esvaziar();
      if (::close(fd) != 0 || !escrito)
        throw planilha::Erro_Escrita(std::string("erro ao escrever: ") + std::strerror(saida.erro() ? saida.erro() : errno));
      r.contagem = juiz.contagem;
    } else {
      Juiz juiz(p, largura, nullptr, sinal);
      pasta.Gravar(i, largura, p.opcoes.explica ? 2 : 1, juiz, p.destino);
      r.contagem = juiz.contagem;
    }
  } catch (const planilha::Interrompida&) {
    r.fim = Resultado_Pasta::Fim::sinal;
  } catch (const planilha::Erro_Escrita& e) {
    r.fim = Resultado_Pasta::Fim::escrita;
    r.mensagem = e.what();
  } catch (const std::exception& e) {
    r.fim = Resultado_Pasta::Fim::uso;
    r.mensagem = e.what();
  }
  return r;
}

}  // namespace ckie::lote
