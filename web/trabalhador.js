'use strict';
// The spreadsheet's worker: validar-ie's batch reader over the file, piece by
// piece, so that the page stays responsive. It runs after the engine's code
// (CriarCKIE) in the same script, which the page builds from its own text.
// In: {arquivo: File, explica, vigentes, separador, uf, ie}, the options of
// validar-ie's --explica, --regras, --separador, --uf and --ie ("": not given). Out: {tipo: 'progresso', lidos,
// total} after each piece, then {tipo: 'fim', resultado: Blob (in the file's
// own encoding, UTF-16 and Windows-1252 too), contagem, ms}
// or {tipo: 'falha', mensagem}.
const motor = CriarCKIE();
const PEDACO = 1 << 22;

onmessage = async ({ data: { arquivo, explica, vigentes, separador, uf, ie } }) => {
  let lote = null;
  try {
    const M = await motor;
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
    const contagem = {
      valida: lote.valida(), invalida: lote.invalida(), erro: lote.erros(), isento: lote.isento(),
      vazia: lote.vazia(), emBranco: lote.emBranco(),
    };
    const resultado = new Blob(partes, { type: arquivo.type || 'text/plain' });
    postMessage({ tipo: 'fim', resultado, contagem, ms: performance.now() - inicio });
  } catch (e) {
    postMessage({ tipo: 'falha', mensagem: String(e && e.message || e) });
  } finally {
    if (lote) lote.delete();
  }
};
