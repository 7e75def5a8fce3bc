'use strict';
// The spreadsheet's worker: validar-ie's batch reader over the file, piece by
// piece, so that the page stays responsive. It runs after the engine's code
// (CriarCKIE) and the workbook code (PastaDeTrabalho) in the same script,
// which the page builds from its own text.
// In: {arquivo: File, explica, vigentes, separador, uf, ie, planilha}, the
// options of validar-ie's --explica, --regras, --separador, --uf, --ie and
// --planilha ("": not given). Out: {tipo: 'progresso', lidos, total} after
// each piece, then {tipo: 'fim', resultado: Blob, contagem, ms, formato}
// (formato: 'xlsx' or 'ods' for a workbook, with planilhas: the sheets' names,
// and planilha: the one read; '' for a CSV, whose result is in the file's
// own encoding, UTF-16 and Windows-1252 too) or {tipo: 'falha', mensagem}.
const motor = CriarCKIE();
const PEDACO = 1 << 22;

async function pasta(M, arquivo, livro, { explica, vigentes, uf, ie, planilha: nome }) {
  const inicio = performance.now();
  const planilha = new M.Planilha(explica, vigentes, uf, ie);
  try {
    const progresso = (fracao) => postMessage({ tipo: 'progresso', lidos: fracao, total: 1 });
    const r = await PastaDeTrabalho.conferir(arquivo, livro, nome, planilha, explica, progresso);
    postMessage({ tipo: 'fim', resultado: r.resultado, contagem: planilha.contagem(), ms: performance.now() - inicio,
      formato: livro.formato.tipo, planilhas: r.planilhas, planilha: r.planilha });
  } finally {
    planilha.delete();
  }
}

onmessage = async ({ data }) => {
  const { arquivo, explica, vigentes, separador, uf, ie } = data;
  let lote = null;
  try {
    const M = await motor;
    const livro = await PastaDeTrabalho.reconhecer(arquivo);
    if (livro) return await pasta(M, arquivo, livro, data);
    const inicio = performance.now();
    lote = new M.Lote(explica, vigentes, separador, uf, ie);
    const leitor = new FileReaderSync();
    const partes = [];
    const colher = () => {
      partes.push(lote.saida().slice());  // a copy: the view dies with the next piece
      lote.limpar();
    };
    for (let lidos = 0; lidos < arquivo.size;) {
      const bytes = new Uint8Array(leitor.readAsArrayBuffer(arquivo.slice(lidos, lidos + PEDACO)));
      lote.entrada(bytes.length).set(bytes);
      if (!lote.alimentar(bytes.length)) throw new Error(lote.erro());
      colher();
      lidos += bytes.length;
      postMessage({ tipo: 'progresso', lidos, total: arquivo.size });
    }
    lote.terminar();
    // The reader looks at the file's first 64 KiB before it decides: a smaller
    // file's usage error comes at its end.
    if (lote.erro()) throw new Error(lote.erro());
    colher();
    const resultado = new Blob(partes, { type: arquivo.type || 'text/plain' });
    postMessage({ tipo: 'fim', resultado, contagem: lote.contagem(), ms: performance.now() - inicio, formato: '' });
  } catch (e) {
    postMessage({ tipo: 'falha', mensagem: String(e && e.message || e) });
  } finally {
    if (lote) lote.delete();
  }
};
