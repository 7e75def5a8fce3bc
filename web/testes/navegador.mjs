// Headless Debian Chromium under puppeteer-core, on a fresh profile (with
// `extra` flags of Chromium's), with the page's every request and console
// error recorded.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const raiz = fileURLToPath(new URL('../..', import.meta.url));
export const PAGINA = resolve(raiz, process.env.PAGINA ?? 'build/web/validador-ie.html');
export const URL_PAGINA = pathToFileURL(PAGINA).href;
export const VALIDAR_IE = resolve(raiz, process.env.VALIDAR_IE ?? 'build/release/src/cli/validar-ie');

export async function abrirNavegador(...extra) {
  const perfil = mkdtempSync(join(tmpdir(), 'validador-ie-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${perfil}`, ...extra];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const navegador = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args, pipe: true,
  });
  const fechar = navegador.close.bind(navegador);
  navegador.close = async () => {
    await fechar();
    rmSync(perfil, { recursive: true, force: true });
  };
  return navegador;
}

// A tab on the page, ready once the engine has shaped the field (or once
// loaded, with `pronta` false).
export async function abrirPagina(navegador, { largura = 800, altura = 600, escala = 1, pronta = true } = {}) {
  const pagina = await navegador.newPage();
  pagina.pedidos = [];
  pagina.erros = [];
  pagina.on('request', (r) => pagina.pedidos.push(r.url()));
  pagina.on('pageerror', (e) => pagina.erros.push(String(e)));
  pagina.on('console', (m) => { if (m.type() === 'error') pagina.erros.push(m.text()); });
  await pagina.setViewport({ width: largura, height: altura, deviceScaleFactor: escala });
  await pagina.goto(URL_PAGINA);
  if (pronta) await pagina.waitForSelector('html[data-pronto]');
  return pagina;
}

// Presses the page's download button and waits for the file Chromium saves
// into DESTINO (an empty folder): its name and bytes.
export async function baixar(navegador, p, destino) {
  const cdp = await navegador.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: destino, eventsEnabled: true });
  const pronto = new Promise((ok, falha) => cdp.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed') ok();
    if (e.state === 'canceled') falha(new Error('download canceled'));
  }));
  await p.click('#baixar');
  await pronto;
  await cdp.detach();
  const [nome] = readdirSync(destino);
  return { nome, bytes: readFileSync(join(destino, nome)) };
}
