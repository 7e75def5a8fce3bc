// The packed tarball installed into a fresh project, as its users get it:
// `npm install ./validador-ie-X.Y.Z.tgz`, no network, no scripts run.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const raiz = fileURLToPath(new URL('../..', import.meta.url));
export const WEB = resolve(raiz, process.env.WEB ?? 'build/web');
export const VALIDAR_IE = resolve(raiz, process.env.VALIDAR_IE ?? 'build/release/src/cli/validar-ie');
export const TGZ = join(WEB, readdirSync(WEB).find((f) => /^validador-ie-.*\.tgz$/.test(f)));
export const MODULOS = fileURLToPath(new URL('node_modules', import.meta.url));

// A temporary project with the package installed; `fim()` removes it.
export function projeto(nome) {
  const dir = mkdtempSync(join(tmpdir(), `validador-ie-${nome}-`));
  writeFileSync(join(dir, 'package.json'), JSON.stringify({ name: `usa-${nome}`, version: '1.0.0', private: true }));
  execFileSync('npm', ['install', '--ignore-scripts', '--no-audit', '--no-fund', '--offline', '--loglevel=error', TGZ],
    { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  return { dir, fim: () => rmSync(dir, { recursive: true, force: true }) };
}

// What analisar answers for a record that the batch answered VEREDITO,
// MOTIVO: the engine's own answer, as the single check gives it. The batch
// adds what only a file can need: a hint when leading zeros would make the
// number valid, and erro for a state field that names no state.
export function doMotor(veredito, motivo) {
  if (veredito === 'erro' && motivo.startsWith('estado desconhecido')) return { veredito: 'invalida', motivo: 'estado desconhecido' };
  return { veredito, motivo: motivo.replace(/; com zeros à esquerda seria válida: \S+$/, '') };
}

// The single check's answer (validar-ie --explica UF IE) as analisar gives it.
export function daChecagem({ status, stdout }) {
  if (status === 2) return { veredito: 'invalida', motivo: 'estado desconhecido' };
  return { veredito: { 0: 'valida', 1: 'invalida', 3: 'erro', 4: 'isento' }[status], motivo: stdout.split('\n')[1] ?? '' };
}
