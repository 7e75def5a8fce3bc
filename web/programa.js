// The page's one script: in the page, the page; in the Worker it starts
// from this same text, the spreadsheet's worker. Bundled by esbuild with
// the npm package validador-ie and the workbook code's packages.
import { pagina } from './pagina.js';
import { trabalhador } from './trabalhador.js';

if (typeof document === 'undefined') trabalhador();
else pagina();
