// validador_ie._motor: the engine for Python. The package (validador_ie/)
// gives each function its documented form and turns a pandas column into
// NumPy arrays; here values become the engine's texts and verdicts come back.
// A single call goes to the engine as validar-ie's single check does; a
// column's rows are judged as the batch judges a workbook's cells
// (lote::Julgar_Celulas), in blocks: read with the GIL held, judged without it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CKIE.h"
#include "lote.h"

namespace py = pybind11;

namespace {

// Looked up once, when the module is imported.
PyObject* tipo_bool_numpy;   // numpy.bool_
PyObject* tipo_real_numpy;   // numpy.floating
PyObject* palavras[6];       // the verdicts' words, one object each

[[noreturn]] void erro_de_tipo(const std::string& m) { throw py::type_error(m); }
[[noreturn]] void erro_de_valor(const std::string& m) { throw py::value_error(m); }

std::string nome_do_tipo(PyObject* o) { return Py_TYPE(o)->tp_name; }

// ---- Values as the engine reads them ------------------------------------------

enum class Valor { texto, ausente, outro };

void anexar_utf8(PyObject* o, std::string& s) {
  Py_ssize_t n;
  if (const char* p = PyUnicode_AsUTF8AndSize(o, &n)) {
    s.append(p, static_cast<std::size_t>(n));
    return;
  }
  // A lone surrogate (a file decoded with errors="surrogateescape"): its
  // bytes, which are no UTF-8 and are told as such.
  PyErr_Clear();
  PyObject* b = PyUnicode_AsEncodedString(o, "utf-8", "surrogatepass");
  if (!b) throw py::error_already_set();
  s.append(PyBytes_AS_STRING(b), static_cast<std::size_t>(PyBytes_GET_SIZE(b)));
  Py_DECREF(b);
}

// A number's digits as a workbook's cell gives them: the shortest that reads
// back as the same value, never an exponent (39105610079.0 is "39105610079").
template <class N>
void anexar_numero(N v, std::string& s) {
  char b[400];  // room for any double in fixed notation (-2.2250738585072014e-308: 327 characters)
  std::to_chars_result r;
  if constexpr (std::is_floating_point_v<N>) r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
  else r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

// Appends the text of `o` to `s`: a str's UTF-8, an int's or a float's
// digits; nothing for a missing value (None, NaN, `na`: pandas' NA).
Valor anexar(PyObject* o, PyObject* na, std::string& s) {
  if (PyUnicode_Check(o)) {
    if (PyUnicode_IS_COMPACT_ASCII(o)) {  // most cells: their bytes, at hand
      s.append(static_cast<const char*>(PyUnicode_DATA(o)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(o)));
    } else {
      anexar_utf8(o, s);
    }
    return Valor::texto;
  }
  if (o == Py_None || o == na) return Valor::ausente;
  if (PyFloat_Check(o)) {
    const double v = PyFloat_AS_DOUBLE(o);
    if (std::isnan(v)) return Valor::ausente;
    anexar_numero(v, s);
    return Valor::texto;
  }
  if (PyBool_Check(o) || PyObject_TypeCheck(o, reinterpret_cast<PyTypeObject*>(tipo_bool_numpy))) return Valor::outro;
  if (PyLong_Check(o) || PyIndex_Check(o)) {  // NumPy's integers too
    PyObject* i = PyNumber_Index(o);
    if (!i) throw py::error_already_set();
    int excede = 0;
    const long long v = PyLong_AsLongLongAndOverflow(i, &excede);
    if (excede) {
      PyObject* t = PyObject_Str(i);
      Py_DECREF(i);
      if (!t) throw py::error_already_set();
      anexar_utf8(t, s);
      Py_DECREF(t);
    } else {
      Py_DECREF(i);
      anexar_numero(v, s);
    }
    return Valor::texto;
  }
  if (PyObject_TypeCheck(o, reinterpret_cast<PyTypeObject*>(tipo_real_numpy))) {  // float32, float16
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    if (std::isnan(v)) return Valor::ausente;
    anexar_numero(v, s);
    return Valor::texto;
  }
  return Valor::outro;
}

constexpr const char* esperado = "esperado um texto, um número ou um valor ausente (None, NaN)";

// One argument's text for a single call.
std::string texto(py::handle o, py::handle na, const char* funcao, const char* nome) {
  std::string s;
  if (anexar(o.ptr(), na.ptr(), s) == Valor::outro)
    erro_de_tipo(std::string(funcao) + ": " + nome + " é " + nome_do_tipo(o.ptr()) + "; " + esperado);
  return s;
}

ckie::Regras regras_de(py::handle r, const char* funcao) {
  if (!PyUnicode_Check(r.ptr()))
    erro_de_tipo(std::string(funcao) + ": regras é " + nome_do_tipo(r.ptr()) + "; esperado 'vigentes' ou 'classicas'");
  std::string s;
  anexar_utf8(r.ptr(), s);
  ckie::Regras regras;
  if (ckie::Ler_Regras(s, regras)) return regras;
  erro_de_valor(std::string(funcao) + ": regras '" + s + "' não existem; são 'vigentes' ou 'classicas'");
}

bool sim_ou_nao(py::handle b, const char* funcao, const char* nome) {
  if (PyBool_Check(b.ptr()) || PyObject_TypeCheck(b.ptr(), reinterpret_cast<PyTypeObject*>(tipo_bool_numpy)))
    return PyObject_IsTrue(b.ptr()) == 1;
  erro_de_tipo(std::string(funcao) + ": " + nome + " é " + nome_do_tipo(b.ptr()) + "; esperado True ou False");
}

// A state argument must name one of the 27, else ValueError with the
// engine's reason ("estado desconhecido: «XX»").
void exigir_estado(const std::string& uf, const char* funcao) {
  if (ckie::Ler_Estado(uf) < 0) erro_de_valor(std::string(funcao) + ": " + ckie::Explicar(ckie::Analisar("0", uf)));
}

// ---- Single calls ----------------------------------------------------------------

bool valida(py::handle ie, py::handle uf, py::handle regras, py::handle completar, py::handle na) {
  const ckie::Regras r = regras_de(regras, "valida");
  const bool zeros = sim_ou_nao(completar, "valida", "completar_zeros");
  const std::string i = texto(ie, na, "valida", "ie"), u = texto(uf, na, "valida", "uf");
  if (zeros) return ckie::Analisar(i, u, r, true).veredito == ckie::Veredito::valida;
  return ckie::Validar(i, u, r) == ckie::Veredito::valida;
}

py::tuple analisa(py::handle ie, py::handle uf, py::handle regras, py::handle completar, py::handle na) {
  const ckie::Regras r = regras_de(regras, "analisa");
  const bool zeros = sim_ou_nao(completar, "analisa", "completar_zeros");
  const std::string i = texto(ie, na, "analisa", "ie"), u = texto(uf, na, "analisa", "uf");
  const ckie::Analise a = ckie::Analisar(i, u, r, zeros);
  return py::make_tuple(py::reinterpret_borrow<py::str>(palavras[static_cast<int>(a.veredito)]),
                        py::str(ckie::Explicar(a)));
}

py::object formata(py::handle ie, py::handle uf, py::handle regras, py::handle na) {
  const ckie::Regras r = regras_de(regras, "formata");
  const std::string i = texto(ie, na, "formata", "ie"), u = texto(uf, na, "formata", "uf");
  exigir_estado(u, "formata");
  char f[24];
  const std::size_t n = ckie::Formatar(i, u, f, r);
  if (n == 0) return py::none();
  return py::str(f, n);
}

py::list mascara(py::handle uf, py::handle regras, py::handle na) {
  const ckie::Regras r = regras_de(regras, "mascara");
  const std::string u = texto(uf, na, "mascara", "uf");
  exigir_estado(u, "mascara");
  py::list l;
  for (const ckie::Formato& f : ckie::Formatos_De(u, r)) l.append(py::str(f.mascara.data(), f.mascara.size()));
  return l;
}

py::list detecta(py::handle ie, py::handle regras, py::handle na) {
  const ckie::Regras r = regras_de(regras, "detecta");
  const std::string i = texto(ie, na, "detecta", "ie");
  const std::uint32_t bits = ckie::Detectar(i, r);
  py::list l;
  for (std::size_t k = 0; k < ckie::Estados.size(); ++k)
    if (bits >> k & 1) l.append(py::str(ckie::Estados[k].data(), 2));
  return l;
}

py::str gera(py::handle uf, py::handle semente, py::handle regras, py::handle so_digitos, py::handle na) {
  const ckie::Regras r = regras_de(regras, "gera");
  const bool digitos = sim_ou_nao(so_digitos, "gera", "so_digitos");
  const std::string u = texto(uf, na, "gera", "uf");
  exigir_estado(u, "gera");
  std::uint64_t s;
  if (semente.is_none()) {
    std::random_device d;
    s = std::uint64_t{d()} << 32 | d();
  } else {
    const char* faixa = "gera: semente é um inteiro de 0 a 2**64 - 1";
    if (PyBool_Check(semente.ptr()) || !PyIndex_Check(semente.ptr()))
      erro_de_tipo(faixa + std::string(", não ") + nome_do_tipo(semente.ptr()));
    py::object i = py::reinterpret_steal<py::object>(PyNumber_Index(semente.ptr()));
    if (!i) throw py::error_already_set();
    s = PyLong_AsUnsignedLongLong(i.ptr());
    if (PyErr_Occurred()) {
      PyErr_Clear();
      erro_de_valor(faixa);
    }
  }
  std::mt19937_64 g(s);  // as validar-ie --gera UF --semente S: the same seed, the same number
  const ckie::Gerado n = ckie::Gerar(u, ckie::Aleatorio::De(g), r);
  const std::string_view t = digitos ? n.numero() : n.formatado();
  return py::str(t.data(), t.size());
}

py::list estados() {
  py::list l;
  for (std::string_view e : ckie::Estados) l.append(py::str(e.data(), e.size()));
  return l;
}

// ---- Columns ------------------------------------------------------------------------

// One column as the package hands it on: a list, a tuple or a 1-D NumPy
// array (objects, UCS-4 text, integers, floats), perhaps with a mask of the
// missing rows; or one value for every row.
class Coluna {
 public:
  Coluna(py::handle valores, py::handle mascara, py::handle na, const char* funcao, const char* nome)
      : objeto_(valores), na_(na.ptr()), funcao_(funcao), nome_(nome) {
    PyObject* o = valores.ptr();
    if (PyList_Check(o) || PyTuple_Check(o)) {
      tipo_ = PyList_Check(o) ? Tipo::lista : Tipo::tupla;
      n_ = static_cast<std::size_t>(Py_SIZE(o));
    } else if (py::isinstance<py::array>(valores)) {
      matriz_ = py::reinterpret_borrow<py::array>(valores);
      if (matriz_.ndim() != 1)
        erro_de_valor(std::string(funcao) + ": " + nome + " tem " + std::to_string(matriz_.ndim()) +
                      " dimensões; esperada uma coluna");
      n_ = static_cast<std::size_t>(matriz_.shape(0));
      passo_ = matriz_.strides(0);
      dados_ = static_cast<const char*>(matriz_.data());
      largura_ = static_cast<std::size_t>(matriz_.itemsize());
      const char k = matriz_.dtype().kind();
      const bool nativa = matriz_.dtype().attr("isnative").cast<bool>();
      if (k == 'O') tipo_ = Tipo::objetos;
      else if (k == 'U' && nativa) tipo_ = Tipo::ucs4;
      else if ((k == 'i' || k == 'u') && nativa && (largura_ == 1 || largura_ == 2 || largura_ == 4 || largura_ == 8))
        tipo_ = k == 'i' ? Tipo::inteiros : Tipo::naturais;
      else if (k == 'f' && nativa && (largura_ == 4 || largura_ == 8)) tipo_ = Tipo::reais;
      else
        erro_de_tipo(std::string(funcao) + ": " + nome + " é uma matriz de " +
                     py::str(matriz_.dtype()).cast<std::string>() + "; " + esperado);
    } else {
      tipo_ = Tipo::escalar;
      if (anexar(o, na_, escalar_) == Valor::outro)
        erro_de_tipo(std::string(funcao) + ": " + nome + " é " + nome_do_tipo(o) + "; " + esperado);
    }
    if (!mascara.is_none()) {
      mascara_ = py::reinterpret_borrow<py::array>(mascara);
      if (mascara_.ndim() != 1 || static_cast<std::size_t>(mascara_.shape(0)) != n_ || mascara_.dtype().kind() != 'b')
        erro_de_valor(std::string(funcao) + ": a máscara de " + nome + " não corresponde aos valores");
      ausentes_ = static_cast<const char*>(mascara_.data());
      passo_ausentes_ = mascara_.strides(0);
    }
  }

  bool escalar() const { return tipo_ == Tipo::escalar; }
  std::size_t tamanho() const { return n_; }
  const std::string& texto_escalar() const { return escalar_; }

  // Row `i`'s value, appended to `s`. For a row of objects, `objeto` is set
  // to it, so that a repeated object (pandas reads a column's repeats as
  // one) need not be read again.
  void anexar_linha(std::size_t i, std::string& s, PyObject*& objeto) {
    objeto = nullptr;
    if (ausentes_ && ausentes_[static_cast<py::ssize_t>(i) * passo_ausentes_]) return;
    const char* p = dados_ + static_cast<py::ssize_t>(i) * passo_;
    switch (tipo_) {
      case Tipo::lista:
        // The list may have changed between blocks, with the GIL let go.
        if (i >= static_cast<std::size_t>(PyList_GET_SIZE(objeto_.ptr())))
          throw py::value_error(std::string(funcao_) + ": " + nome_ + " mudou de tamanho durante a conferência");
        objeto = PyList_GET_ITEM(objeto_.ptr(), static_cast<Py_ssize_t>(i));
        if (i + adiante < static_cast<std::size_t>(PyList_GET_SIZE(objeto_.ptr())))
          __builtin_prefetch(PyList_GET_ITEM(objeto_.ptr(), static_cast<Py_ssize_t>(i + adiante)));
        break;
      case Tipo::tupla:
        objeto = PyTuple_GET_ITEM(objeto_.ptr(), static_cast<Py_ssize_t>(i));
        if (i + adiante < n_) __builtin_prefetch(PyTuple_GET_ITEM(objeto_.ptr(), static_cast<Py_ssize_t>(i + adiante)));
        break;
      case Tipo::objetos:
        std::memcpy(&objeto, p, sizeof objeto);
        if (i + adiante < n_) {
          PyObject* proximo;
          std::memcpy(&proximo, p + adiante * passo_, sizeof proximo);
          __builtin_prefetch(proximo);
        }
        if (!objeto) return;  // an array made by numpy.empty
        break;
      case Tipo::ucs4: anexar_ucs4(p, s); return;
      case Tipo::inteiros: anexar_inteiro<std::int8_t, std::int16_t, std::int32_t, std::int64_t>(p, s); return;
      case Tipo::naturais: anexar_inteiro<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>(p, s); return;
      case Tipo::reais: {
        double v;
        if (largura_ == 4) {
          float f;
          std::memcpy(&f, p, 4);
          v = f;
        } else {
          std::memcpy(&v, p, 8);
        }
        if (!std::isnan(v)) anexar_numero(v, s);
        return;
      }
      case Tipo::escalar: s += escalar_; return;
    }
    if (anexar(objeto, na_, s) == Valor::outro)
      erro_de_tipo(std::string(funcao_) + ": " + nome_ + "[" + std::to_string(i) + "] é " + nome_do_tipo(objeto) +
                   "; " + esperado);
  }

 private:
  enum class Tipo { lista, tupla, objetos, ucs4, inteiros, naturais, reais, escalar };
  // Objects lie wherever Python made them: each is asked for this many rows
  // ahead, so that reading its text seldom waits for memory.
  static constexpr std::size_t adiante = 16;

  template <class A, class B, class C, class D>
  void anexar_inteiro(const char* p, std::string& s) const {
    auto ler = [&](auto v) {
      std::memcpy(&v, p, sizeof v);
      anexar_numero(v, s);
    };
    switch (largura_) {
      case 1: ler(A{}); break;
      case 2: ler(B{}); break;
      case 4: ler(C{}); break;
      default: ler(D{}); break;
    }
  }

  // NumPy's fixed-width text: code points, NULs at the end as padding.
  void anexar_ucs4(const char* p, std::string& s) const {
    std::size_t n = largura_ / 4;
    auto ponto = [&](std::size_t k) {
      char32_t c;
      std::memcpy(&c, p + 4 * k, 4);
      return c;
    };
    while (n > 0 && ponto(n - 1) == 0) --n;
    for (std::size_t k = 0; k < n; ++k) {
      const char32_t c = ponto(k);
      if (c < 0x80) {
        s += static_cast<char>(c);
      } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {  // a surrogate comes out as bytes that are no UTF-8, as from a str
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        s += static_cast<char>(0xF0 | (c >> 18 & 0x07));
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }

  py::handle objeto_;
  PyObject* na_;
  const char* funcao_;
  const char* nome_;
  Tipo tipo_ = Tipo::escalar;
  std::size_t n_ = 0;
  py::array matriz_, mascara_;
  const char* dados_ = nullptr;
  py::ssize_t passo_ = 0;
  const char* ausentes_ = nullptr;  // the mask's bytes: not 0, missing
  py::ssize_t passo_ausentes_ = 0;
  std::size_t largura_ = 0;
  std::string escalar_;
};

// Rows read at a time with the GIL held, then judged without it.
constexpr std::size_t bloco = std::size_t{1} << 14;

// Where a row's texts lie in a block's bytes.
struct Par {
  std::size_t ie, n_ie, uf, n_uf;
};

// Calls `julgar(primeira, pares, textos)` without the GIL for each block of
// rows, then `entregar(primeira, n)` with it.
template <class Julgar, class Entregar>
void percorrer(Coluna& ies, Coluna& ufs, const char* funcao, Julgar&& julgar, Entregar&& entregar) {
  if (ies.escalar()) erro_de_tipo(std::string(funcao) + ": ies é um valor só; esperada uma sequência");
  const std::size_t n = ies.tamanho();
  if (!ufs.escalar() && ufs.tamanho() != n)
    erro_de_valor(std::string(funcao) + ": ies tem " + std::to_string(n) + " valores e ufs " +
                  std::to_string(ufs.tamanho()));
  std::string textos;
  std::vector<Par> pares;
  for (std::size_t primeira = 0; primeira < n; primeira += bloco) {
    const std::size_t k = std::min(bloco, n - primeira);
    textos.clear();
    pares.resize(k);
    if (ufs.escalar()) textos += ufs.texto_escalar();  // at the block's start, for every row
    PyObject* uf_anterior = nullptr;
    Par anterior{};
    for (std::size_t i = 0; i < k; ++i) {
      Par& p = pares[i];
      PyObject* o;
      p.ie = textos.size();
      ies.anexar_linha(primeira + i, textos, o);
      p.n_ie = textos.size() - p.ie;
      if (ufs.escalar()) {
        p.uf = 0, p.n_uf = ufs.texto_escalar().size();
        continue;
      }
      p.uf = textos.size();
      ufs.anexar_linha(primeira + i, textos, o);
      p.n_uf = textos.size() - p.uf;
      if (o && o == uf_anterior) {  // the same state object again: its text once
        textos.resize(p.uf);
        p.uf = anterior.uf, p.n_uf = anterior.n_uf;
      }
      uf_anterior = o, anterior = p;
    }
    {
      py::gil_scoped_release sem_gil;
      julgar(primeira, pares, std::string_view(textos));
    }
    entregar(primeira, k);
  }
}

// Neither NUL nor a byte beyond ASCII, and short enough: a field that
// Julgar_Celulas would find readable without looking (the usual one), judged
// by Julgar_Campos at once.
bool simples(std::string_view t) {
  if (t.size() > ckie::lote::maximo_campo) return false;
  unsigned char alto = 0, nul = 1;
  for (char c : t) {
    const auto b = static_cast<unsigned char>(c);
    alto |= b, nul &= b != 0;
  }
  return alto < 0x80 && nul;
}

void julgar(const ckie::lote::Configuracao& c, std::string_view uf, std::string_view ie, ckie::lote::Julgamento& j) {
  if (simples(uf) && simples(ie)) ckie::lote::Julgar_Campos(c, uf, ie, j);
  else j = ckie::lote::Julgar_Celulas(c, uf, ie);
}

ckie::lote::Configuracao configuracao(py::handle regras, py::handle completar, bool explica, const char* funcao) {
  ckie::lote::Configuracao c;
  c.regras = regras_de(regras, funcao);
  c.completar_zeros = sim_ou_nao(completar, funcao, "completar_zeros");
  c.explica = explica;
  return c;
}

py::array_t<bool> valida_muitos(py::handle ies, py::handle mascara_ies, py::handle ufs, py::handle mascara_ufs,
                                py::handle regras, py::handle completar, py::handle na) {
  const char* f = "valida_muitos";
  const ckie::lote::Configuracao c = configuracao(regras, completar, false, f);
  Coluna i(ies, mascara_ies, na, f, "ies"), u(ufs, mascara_ufs, na, f, "ufs");
  py::array_t<bool> saida(static_cast<py::ssize_t>(i.escalar() ? 0 : i.tamanho()));
  bool* s = saida.mutable_data();
  percorrer(
      i, u, f,
      [&](std::size_t primeira, const std::vector<Par>& pares, std::string_view t) {
        ckie::lote::Julgamento j;
        for (std::size_t k = 0; k < pares.size(); ++k) {
          const Par& p = pares[k];
          julgar(c, t.substr(p.uf, p.n_uf), t.substr(p.ie, p.n_ie), j);
          s[primeira + k] = j.resposta == ckie::lote::Resposta::valida;
        }
      },
      [](std::size_t, std::size_t) {});
  return saida;
}

// Each reason's str made once and shared by the rows that give it: most
// repeat ("esperados 9 dígitos, recebidos 8"). A table of those seen, one
// place for each hash, their texts side by side, so that finding one seldom
// waits for memory.
class Motivos {
 public:
  Motivos() : tabela_(std::size_t{1} << 14) {}
  ~Motivos() { esquecer(); }
  Motivos(const Motivos&) = delete;
  Motivos& operator=(const Motivos&) = delete;

  // A new reference to the text's str.
  PyObject* objeto(std::string_view t) {
    if (t.empty()) return PyUnicode_New(0, 0);
    const std::size_t h = std::hash<std::string_view>{}(t);
    Entrada& e = tabela_[h & (tabela_.size() - 1)];
    if (e.objeto && e.hash == h && std::string_view(textos_).substr(e.inicio, e.tamanho) == t) {
      Py_INCREF(e.objeto);
      return e.objeto;
    }
    PyObject* o = PyUnicode_DecodeUTF8(t.data(), static_cast<Py_ssize_t>(t.size()), "replace");
    if (!o) throw py::error_already_set();
    if (textos_.size() + t.size() > limite) esquecer();
    Py_XDECREF(e.objeto);
    Py_INCREF(o);
    e = {h, o, static_cast<std::uint32_t>(textos_.size()), static_cast<std::uint32_t>(t.size())};
    textos_ += t;
    return o;
  }

 private:
  static constexpr std::size_t limite = std::size_t{1} << 20;  // bytes of text kept
  struct Entrada {
    std::size_t hash = 0;
    PyObject* objeto = nullptr;
    std::uint32_t inicio = 0, tamanho = 0;
  };
  void esquecer() {
    for (Entrada& e : tabela_) Py_CLEAR(e.objeto);
    textos_.clear();
  }
  std::vector<Entrada> tabela_;
  std::string textos_;
};

py::tuple analisa_muitos(py::handle ies, py::handle mascara_ies, py::handle ufs, py::handle mascara_ufs,
                         py::handle regras, py::handle completar, py::handle na) {
  const char* f = "analisa_muitos";
  const ckie::lote::Configuracao c = configuracao(regras, completar, true, f);
  // A number valid as it stands has no reason to give: the verdict alone
  // first (a quarter of the cost), the reason only for the rest.
  ckie::lote::Configuracao so_veredito = c;
  so_veredito.explica = false;
  Coluna i(ies, mascara_ies, na, f, "ies"), u(ufs, mascara_ufs, na, f, "ufs");
  const auto n = static_cast<py::ssize_t>(i.escalar() ? 0 : i.tamanho());
  const std::vector<py::ssize_t> forma{n};
  py::array vereditos(py::dtype("O"), forma), motivos(py::dtype("O"), forma);
  auto* v = static_cast<PyObject**>(vereditos.mutable_data());
  auto* m = static_cast<PyObject**>(motivos.mutable_data());
  std::vector<std::uint8_t> respostas;
  std::vector<std::uint32_t> fins;  // where each row's reason ends in `textos`
  std::string textos;
  Motivos feitos;
  percorrer(
      i, u, f,
      [&](std::size_t, const std::vector<Par>& pares, std::string_view t) {
        respostas.resize(pares.size());
        fins.resize(pares.size());
        textos.clear();
        ckie::lote::Julgamento j;
        for (std::size_t k = 0; k < pares.size(); ++k) {
          const Par& p = pares[k];
          const std::string_view uf = t.substr(p.uf, p.n_uf), ie = t.substr(p.ie, p.n_ie);
          if (c.completar_zeros || (julgar(so_veredito, uf, ie, j), j.resposta != ckie::lote::Resposta::valida))
            julgar(c, uf, ie, j);
          respostas[k] = static_cast<std::uint8_t>(j.resposta);
          textos += j.motivo();
          fins[k] = static_cast<std::uint32_t>(textos.size());
        }
      },
      [&](std::size_t primeira, std::size_t k) {
        std::uint32_t inicio = 0;
        for (std::size_t r = 0; r < k; ++r) {
          PyObject* palavra = palavras[respostas[r]];
          Py_INCREF(palavra);
          Py_XDECREF(v[primeira + r]);
          v[primeira + r] = palavra;
          PyObject* motivo = feitos.objeto(std::string_view(textos).substr(inicio, fins[r] - inicio));
          Py_XDECREF(m[primeira + r]);
          m[primeira + r] = motivo;
          inicio = fins[r];
        }
      });
  return py::make_tuple(vereditos, motivos);
}

}  // namespace

PYBIND11_MODULE(_motor, m) {
  m.doc() = "O motor do validador_ie; use as funções do pacote validador_ie.";
  py::module_ numpy = py::module_::import("numpy");
  tipo_bool_numpy = py::object(numpy.attr("bool_")).release().ptr();
  tipo_real_numpy = py::object(numpy.attr("floating")).release().ptr();
  for (int r = 0; r < 6; ++r) {
    const std::string_view p = ckie::lote::Palavra(static_cast<ckie::lote::Resposta>(r));
    palavras[r] = PyUnicode_InternFromString(std::string(p).c_str());
  }
  m.attr("versao") = CKIE_VERSAO;
  m.def("valida", &valida);
  m.def("analisa", &analisa);
  m.def("formata", &formata);
  m.def("mascara", &mascara);
  m.def("detecta", &detecta);
  m.def("gera", &gera);
  m.def("estados", &estados);
  m.def("valida_muitos", &valida_muitos);
  m.def("analisa_muitos", &analisa_muitos);
}
