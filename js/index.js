// validador-ie: the Inscrição Estadual of each of the 27 states, checked by
// the engine in JavaScript (motor.js) over the rules written from the C++
// engine's rows (regras.js): every call synchronous, nothing to load. The
// bulk and file work, in WebAssembly, is validador-ie/lote (lote.js).
import {
  analisar, detectar, estados, formatar, lerEstado, mascara, mascaras, validar, zeros,
} from './motor.js';
import { gerar } from './gerar.js';

const PRONTO = /* @__PURE__ */ Promise.resolve();

/** Nothing to load any longer: kept, resolved, for the callers of earlier versions. */
function iniciar() {
  return PRONTO;
}

export { analisar, detectar, estados, formatar, gerar, iniciar, lerEstado, mascara, mascaras, validar, zeros };
