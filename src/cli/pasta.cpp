// A workbook's batch. Each row's state and number cells are judged by the
// batch's own `Julgar_Campos`, so a sheet's verdicts and reasons are a CSV's
// word for word; the header is told by the batch's `Decidir`.
#include "pasta.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "planilha.h"

namespace ckie::lote {

namespace {

// The most rows a sheet has in either program; rows an .ods repeats past it
// are not there.
constexpr std::uint64_t maximo_linhas = 1048576;

const std::string vazia;

class Juiz final : public planilha::Visitante {
 public:
  Juiz(const Pedido_Pasta& p, std::size_t largura, Saida* csv, const volatile std::sig_atomic_t* sinal)
      : pedido_(p), largura_(largura), csv_(csv), sinal_(sinal) {}

  void linha(const planilha::Linha& l, planilha::Acrescimo& a) override {
    if (sinal_ && *sinal_) throw planilha::Interrompida();
    if (l.numero > maximo_linhas) return;
    const std::uint64_t vezes = std::min(l.repeticoes, maximo_linhas + 1 - l.numero);
    vazias_ate(l.numero);
    proxima_ = l.numero + vezes;
    if (!decidido_ ? decidir(l) : l.celulas == cabecalho_) {
      // The header, and any row that repeats it, gets the new columns' names.
      a.textos = {"veredito"};
      if (pedido_.opcoes.explica) a.textos.emplace_back("motivo");
      a.cabecalho = true;
      escrever(l, a.textos, vezes);
      return;
    }
    const std::string& uf = celula(l, uf_);
    const std::string& ie = celula(l, ie_);
    const Julgamento j = Julgar_Celulas(configuracao_, uf, ie);
    a.textos = {std::string(Palavra(j.resposta))};
    if (configuracao_.explica) a.textos.emplace_back(j.motivo());
    contagem.contar(j.resposta, vezes);  // a row the sheet repeats counts as many times
    escrever(l, a.textos, vezes);
  }

  Contagem contagem;

 private:
  static const std::string& celula(const planilha::Linha& l, std::size_t i) {
    return i < l.celulas.size() ? l.celulas[i] : vazia;
  }

  // The columns, from the first row with content; true when it names them.
  bool decidir(const planilha::Linha& l) {
    Decisao d = Decidir_Celulas(l.celulas, largura_, pedido_.opcoes);
    if (!d.erro.empty()) throw planilha::Erro(d.erro);
    configuracao_ = d.configuracao;
    if (d.cabecalho) cabecalho_ = l.celulas;
    uf_ = configuracao_.coluna_uf, ie_ = configuracao_.coluna_ie;
    decidido_ = true;
    return d.cabecalho;
  }

  // Rows without content before row `numero`, after the first: blank
  // records, counted as a CSV's are, and written as such into a CSV.
  void vazias_ate(std::uint64_t numero) {
    if (!decidido_ || numero <= proxima_) return;
    contagem.em_branco += numero - proxima_;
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
      Anexar_Campo(r, celula(l, i), pedido_.separador);
    }
    for (const std::string& t : novas) {
      r += pedido_.separador;
      Anexar_Campo(r, t, pedido_.separador);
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
  std::vector<std::string> cabecalho_;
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
      const int fd = plataforma::Abrir_Escrita(p.destino);
      if (fd < 0)
        throw planilha::Erro_Escrita("não foi possível escrever " + p.destino + ": " + plataforma::Descrever_Erro(errno));
      Saida_Arquivo saida(fd);
      Juiz juiz(p, largura, &saida, sinal);
      try {
        pasta.Ler(i, juiz);
      } catch (...) {
        plataforma::Fechar(fd);
        throw;
      }
      const bool escrito = saida.esvaziar();
      const int fechado = plataforma::Fechar(fd);
      if (!escrito || fechado != 0)
        throw planilha::Erro_Escrita("erro ao escrever: " + plataforma::Descrever_Erro(escrito ? fechado : saida.erro()));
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
