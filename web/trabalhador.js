// The spreadsheet's worker: validar-ie's batch reader over the file, piece by
// piece, so that the page stays responsive. It is the page's own script
// (programa.js), run in a Worker; the package's conferirLote reads a CSV, its
// Tabela judges a workbook's rows.
// In: {arquivo: File, explica, vigentes, separador, uf, ie, planilha}, the
// options of validar-ie's --explica, --regras, --separador, --uf, --ie and
// --planilha ("": not given). Out: {tipo: 'progresso', lidos, total} after
// each piece, then {tipo: 'fim', resultado: Blob, contagem, ms, formato}
// (formato: 'xlsx' or 'ods' for a workbook, with planilhas: the sheets' names,
// and planilha: the one read; '' for a CSV, whose result is in the file's
// own encoding, UTF-16 and Windows-1252 too) or {tipo: 'falha', mensagem}.
import { Tabela, conferirLote, iniciar } from 'validador-ie/lote';

import * as PastaDeTrabalho from './pasta_de_trabalho.js';

const PEDACO = 1 << 22;

async function pasta(arquivo, livro, { explica, regras, uf, ie, planilha: nome }) {
  const inicio = performance.now();
  const tabela = new Tabela({ explica, regras, uf, ie });
  try {
    const progresso = (fracao) => postMessage({ tipo: 'progresso', lidos: fracao, total: 1 });
    const r = await PastaDeTrabalho.conferir(arquivo, livro, nome, tabela, progresso);
    postMessage({ tipo: 'fim', resultado: r.resultado, contagem: tabela.contagem, ms: performance.now() - inicio,
      formato: livro.formato.tipo, planilhas: r.planilhas, planilha: r.planilha });
  } finally {
    tabela.fim();
  }
}

// The file's pieces, read in turn; its progress after each piece is judged.
async function* pedacos(arquivo) {
  const leitor = new FileReaderSync();
  for (let lidos = 0; lidos < arquivo.size;) {
    const bytes = new Uint8Array(leitor.readAsArrayBuffer(arquivo.slice(lidos, lidos + PEDACO)));
    yield bytes;
    lidos += bytes.length;
    postMessage({ tipo: 'progresso', lidos, total: arquivo.size });
  }
}

export function trabalhador() {
  const motor = iniciar();
  onmessage = async ({ data }) => {
    const { arquivo, explica, vigentes, separador, uf, ie } = data;
    const regras = vigentes ? 'vigentes' : 'classicas';
    try {
      await motor;
      const livro = await PastaDeTrabalho.reconhecer(arquivo);
      if (livro) return await pasta(arquivo, livro, { ...data, regras });
      const inicio = performance.now();
      // The reader looks at the file's first 64 KiB before it decides: a
      // smaller file's usage error comes at its end.
      const r = await conferirLote(pedacos(arquivo), { explica, regras, separador, uf, ie });
      const resultado = new Blob([r.saida], { type: arquivo.type || 'text/plain' });
      postMessage({ tipo: 'fim', resultado, contagem: r.contagem, ms: performance.now() - inicio, formato: '' });
    } catch (e) {
      postMessage({ tipo: 'falha', mensagem: String(e && e.message || e) });
    }
  };
}
