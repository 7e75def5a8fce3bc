// Assembles the package from its sources, the engine's rules and the module:
//   node montar.mjs FONTE REGRAS_JS.js MODULO.wasm VERSAO PACOTE/
// REGRAS_JS.js is the program (js/regras_js.cpp, built with the engine) that
// writes the rules' table. Each module of the package is written twice, as
// an ES module (.mjs) and as CommonJS (.cjs), from one source whose imports
// are lines `import { ... } from './x.js';` and whose exports are one
// `export { ... };`: the core (index: motor, its rules, gerar) and
// validador-ie/lote (lote, campo and tabela in one scope, the module inlined),
// their declarations, package.json, the README and the project's licence.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [fonte, regrasJs, wasm, versao, pacote] = process.argv.slice(2);
const ler = (f) => readFileSync(join(fonte, f), 'utf8');
const cabeca = (nome) => `// validador-ie ${versao}: ${nome}\n`;

// The source's imports and exports, as ES module and as CommonJS.
function modulo(codigo, origem) {
  const importacoes = [];
  let corpo = codigo.replace(/^import \{([^}]*)\} from '\.\/([a-z]+)\.js';\n/gm, (_, nomes, de) => {
    importacoes.push([nomes.trim().replace(/\s+/g, ' '), de]);
    return '';
  });
  let exportados = null;
  corpo = corpo.replace(/^export \{([^}]*)\};\n/m, (_, nomes) => {
    exportados = nomes.trim().replace(/\s+/g, ' ');
    return '';
  });
  if (exportados === null || /^\s*(import|export)\b/m.test(corpo)) throw new Error(`${origem}: imports and exports must be as montar.mjs reads them`);
  const mjs = importacoes.map(([n, de]) => `import { ${n} } from './${de}.mjs';\n`).join('') + corpo + `export { ${exportados} };\n`;
  const cjs = "'use strict';\n" + importacoes.map(([n, de]) => `const { ${n.replace(/ as /g, ': ')} } = require('./${de}.cjs');\n`).join('') +
    corpo + `module.exports = { ${exportados.replace(/(\w+) as (\w+)/g, '$2: $1')} };\n`;
  return { mjs, cjs };
}

const lote = ['lote.js', 'campo.js', 'tabela.js'].map(ler).join('');
const marca = "const WASM = '@WASM@';";
if (!lote.includes(marca)) throw new Error('lote.js: the place of the module is missing');
const fontes = {
  regras: [execFileSync(process.execPath, [regrasJs], { encoding: 'utf8', maxBuffer: 1 << 24 }), 'a tabela das regras, escrita das regras do motor'],
  motor: [ler('motor.js'), 'o motor em JavaScript'],
  gerar: [ler('gerar.js'), 'números gerados pelas regras'],
  index: [ler('index.js'), 'a Inscrição Estadual de cada um dos 27 estados'],
  lote: [lote.replace(marca, `const WASM = '${readFileSync(wasm).toString('base64')}';`), 'listas e arquivos, em WebAssembly'],
};

mkdirSync(pacote, { recursive: true });
for (const [nome, [codigo, descricao]] of Object.entries(fontes)) {
  const { mjs, cjs } = modulo(codigo, nome);
  writeFileSync(join(pacote, `${nome}.mjs`), cabeca(descricao) + mjs);
  writeFileSync(join(pacote, `${nome}.cjs`), cabeca(descricao) + cjs);
}
for (const nome of ['index', 'lote']) {
  const d = ler(`${nome}.d.ts`);
  writeFileSync(join(pacote, `${nome}.d.mts`), d.replace(/from '\.\/([a-z]+)\.js'/g, "from './$1.mjs'"));
  writeFileSync(join(pacote, `${nome}.d.cts`), d.replace(/from '\.\/([a-z]+)\.js'/g, "from './$1.cjs'"));
}
writeFileSync(join(pacote, 'package.json'), ler('package.json').replace('@VERSAO@', versao));
writeFileSync(join(pacote, 'README.md'), ler('README.md'));
writeFileSync(join(pacote, 'LICENSE'), readFileSync(join(fonte, '..', 'LICENSE')));
