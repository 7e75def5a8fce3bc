// The table every face answers (casos.tsv), for the tests in JavaScript (the
// npm package's, the page's): its rows after the '#' line, every field as it
// stands, blanks and \N too. Throws on a row that is not five fields or names
// another rule set, so that a broken table fails every face.
import { readFileSync } from 'node:fs';

export const TABELA = new URL('casos.tsv', import.meta.url);

export function lerRespostas() {
  const [cabeca, ...linhas] = readFileSync(TABELA, 'utf8').split('\n');
  if (!cabeca.startsWith('#')) throw new Error('the table begins with its \'#\' line');
  if (linhas.at(-1) === '') linhas.pop();
  if (!linhas.length) throw new Error('no rows');
  return linhas.map((l) => {
    const c = l.split('\t');
    if (c.length !== 5 || !['vigentes', 'classicas'].includes(c[2])) throw new Error(`not a row of uf, ie, regras, veredito, motivo: ${l}`);
    const [uf, ie, regras, veredito, motivo] = c;
    return { uf, ie, regras, veredito, motivo, nome: `«${uf}» «${ie}» ${regras}` };
  });
}
