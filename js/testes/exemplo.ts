// A user's TypeScript over every export, checked by tsc as ES module
// (exemplo.mts) and as CommonJS (exemplo.cts): the right calls type-check,
// the wrong ones (@ts-expect-error) must not.
import { analisar, detectar, estados, formatar, gerar, iniciar, lerEstado, mascara, mascaras, validar, zeros } from 'validador-ie';
import type { Analise, Estado, Regras, Veredito } from 'validador-ie';
import { CampoMascarado, Tabela, conferirLote, iniciar as carregar, validarLinhas, validarMuitos } from 'validador-ie/lote';
import type { Colunas, Contagem, Edicao, OpcoesLinhas, OpcoesLote, OpcoesTabela, Resultado } from 'validador-ie/lote';

export async function exemplo(arquivo: ReadableStream<Uint8Array>): Promise<number> {
  await iniciar();
  await carregar();
  const regras: Regras = 'classicas';
  const sp: Estado = estados()[24];
  const lido: Estado | null = lerEstado('São Paulo');
  const achados: Estado[] = detectar('0100482300112', { regras });
  const completa: boolean = validar('60000015', 'CE', { completarZeros: true });
  const ok: boolean = validar('0100482300112', 'AC') && validar('01.004.823/001-12', 'ac', { regras });
  const a: Analise = analisar('0100482300113', 'AC');
  const v: Veredito = a.veredito;
  const textos: string[] = [mascara('PE'), zeros('PE'), formatar('0100482300112', 'AC'), gerar('SP', { semente: 42n }),
    gerar('SP', { semente: 7, regras }), a.motivo, ...mascaras('PE'), ...detectar('0100482300112'), ...estados()];
  const bytes: Uint8Array = validarMuitos(['0100482300112'], ['AC']);
  const mesmos: Uint8Array = validarMuitos(['0100482300112'], 'AC', { regras: 'vigentes', fios: 2 });
  const ol: OpcoesLinhas = { uf: 'SP', fios: 2, regras };
  const linhas: Uint8Array = validarLinhas('AC;0100482300112\n') ?? validarLinhas(new Uint8Array(0), ol);
  const opcoes: OpcoesLote = { explica: true, uf: 'UF', ie: 3, separador: ';' };
  const t: Resultado<string> = conferirLote('AC;0100482300112\n', opcoes);
  const b: Resultado<Uint8Array> = conferirLote(new Uint8Array(0));
  const f: Resultado<Uint8Array> = await conferirLote(arquivo, { regras });
  const c: Contagem = f.contagem;
  const campo = new CampoMascarado('00.0.000.0000000-0');
  const cursor: number = campo.digitar(0, '1', false) + campo.apagarAntes(1) + campo.primeiraLacuna;
  const mostrado: string = campo.exibido + campo.texto + campo.digitosMantidos;
  const uf: string = campo.definirEstado('pernambuco', { regras }) + campo.mascaras.join(' ');
  const e: Edicao = campo.colar(0, campo.clicar(3), '0321418-40');
  const editou: boolean = e.mudou && !e.recusou && campo.inserir(e.cursor, e.cursor, '1').cursor > 0 && !campo.excluir(0, 1, true).recusou;
  campo.fim();
  const ot: OpcoesTabela = { uf: 'B', ie: 3, explica: true, regras };
  const tabela = new Tabela(ot);
  const col: Colunas = tabela.colunas(['UF', 'IE', null, 12], 4);
  const novas: string[] = tabela.julgar(['SP', '110042490114'], 2);
  const ct: Contagem = tabela.contagem;

  // @ts-expect-error the number as a number
  validar(100482300112, 'AC');
  // @ts-expect-error a code that is no state's
  const nenhum: Estado = 'XX';
  // @ts-expect-error lerEstado may find none
  const certo: Estado = lerEstado('sp');
  // @ts-expect-error the state missing
  validar('0100482300112');
  // @ts-expect-error rules that do not exist
  validar('0100482300112', 'AC', { regras: 'antigas' });
  // @ts-expect-error a string stays a string: no Promise
  const p: Promise<Resultado<string>> = conferirLote('AC\t1\n');
  // @ts-expect-error a separator validar-ie does not take
  conferirLote('AC|1\n', { separador: '|' });
  // @ts-expect-error lines are one text, not an array
  validarLinhas(['AC;0100482300112']);
  // @ts-expect-error analisar gives an object
  const s: string = analisar('1', 'AC');
  // @ts-expect-error a row is an array of cells, not a record's text
  tabela.julgar('SP\t1');
  // @ts-expect-error the shown text is read-only
  campo.exibido = '';

  return Number(ok) + sp.length + (lido ?? '').length + achados.length + Number(completa) + nenhum.length + certo.length + v.length +
    textos.length + bytes[0] + mesmos.length + linhas.length + t.saida.length + b.saida.length + c.valida +
    (await p).saida.length + s.length + cursor + mostrado.length + uf.length + Number(editou) + col.uf + novas.length + ct.valida;
}
