// The packed tarball installed into a fresh project, as its users get it:
// `npm install ./validador-ie-X.Y.Z.tgz`, no network, no scripts run.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const raiz = fileURLToPath(new URL('../..', import.meta.url));
export const WEB = resolve(raiz, process.env.WEB ?? 'build/web');
export const VALIDAR_IE = resolve(raiz, process.env.VALIDAR_IE ?? 'build/release/src/cli/validar-ie');
// The tarball of the version built (an older one may lie beside it).
const { version } = JSON.parse(readFileSync(join(WEB, 'npm', 'package.json'), 'utf8'));
export const TGZ = join(WEB, `validador-ie-${version}.tgz`);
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
// MOTIVO: the same, as the engine gives both.
export function doMotor(veredito, motivo) {
  return { veredito, motivo };
}

// The single check's answer (validar-ie --explica UF IE) as analisar gives it:
// an unknown state is a usage error (status 2) with the engine's reason; the
// status 3 is a number with nothing to check (vazia) or without a digit (erro).
export function daChecagem({ status, stdout, stderr }) {
  if (status === 2) return { veredito: 'erro', motivo: stderr.split('\n')[0].replace(/^validar-ie: /, '') };
  const motivo = stdout.split('\n')[1] ?? '';
  if (status === 3) return { veredito: /^número (vazio|nulo)$/.test(motivo) ? 'vazia' : 'erro', motivo };
  return { veredito: { 0: 'valida', 1: 'invalida', 4: 'isento' }[status], motivo };
}
