// The package's declarations as a TypeScript user meets them: tsc --noEmit
// (strict) over exemplo.ts in a fresh project with the tarball installed,
// once as an ES module and once as CommonJS.
import { execFileSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { MODULOS, projeto } from './instalar.mjs';

test('tsc --noEmit aceita os usos certos e recusa os errados, como ESM e como CommonJS', () => {
  const p = projeto('tipos');
  try {
    const aqui = new URL('exemplo.ts', import.meta.url);
    copyFileSync(aqui, join(p.dir, 'exemplo.mts'));
    copyFileSync(aqui, join(p.dir, 'exemplo.cts'));
    writeFileSync(join(p.dir, 'tsconfig.json'), JSON.stringify({
      compilerOptions: { strict: true, noEmit: true, module: 'nodenext', moduleResolution: 'nodenext', target: 'es2022',
        lib: ['es2022', 'dom'], types: [], skipLibCheck: false },
      files: ['exemplo.mts', 'exemplo.cts'],
    }));
    execFileSync(join(MODULOS, '.bin/tsc'), ['-p', p.dir], { cwd: p.dir, stdio: 'inherit' });
  } finally {
    p.fim();
  }
});
