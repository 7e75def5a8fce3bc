// The page: the entry field shaped by the window's own mask model, the state
// list completing as typed, the verdict in the system's texts with the reason,
// and spreadsheets checked in a worker by validar-ie's batch reader; all of it
// through the npm package validador-ie, bundled with this script.
import * as motor from 'validador-ie';
import * as lote from 'validador-ie/lote';

const { analisar, estados } = motor;
const { CampoMascarado, iniciar } = lote;
// Each verdict's text: nothing to check (a blank field, the exempt word) is
// the error's, as in the window.
const TEXTO_DO_VEREDITO = { valida: 0, invalida: 1, erro: 2, vazia: 2, isento: 2 };

export function pagina() {
  const TEXTOS = [
    'A IE fornecida foi validada.',
    'A IE fornecida não foi validada.',
    'Um erro foi encontrado no processo de validação.',
  ];
  const CLASSES = ['valida', 'invalida', 'erro'];
  const RECUSA = 'Faltam dígitos: preencha todas as posições ou tecle Esc para desfazer a mudança.';

  const $ = (id) => document.getElementById(id);
  const formulario = $('formulario'), inscricao = $('inscricao'), estado = $('estado');
  const formato = $('formato'), veredito = $('veredito');
  const arquivo = $('arquivo'), soltar = $('soltar'), explica = $('explica');
  const progresso = $('progresso'), resumo = $('resumo'), baixar = $('baixar');
  const lista = $('estados');
  const vigentes = () => formulario.elements.regras.value === 'vigentes';
  const numero = (n) => n.toLocaleString('pt-BR');
  const plural = (n, um, varios) => `${numero(n)} ${n === 1 ? um : varios}`;

  function paragrafo(classe, texto) {
    const p = document.createElement('p');
    p.className = classe;
    p.textContent = texto;
    return p;
  }

  // Without WebAssembly (missing, or switched off) the engine cannot start,
  // and the module would only abort: the page says so instead of staying grey.
  const semWebAssembly = () => { $('sem-webassembly').hidden = false; };
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    semWebAssembly();
    return;
  }

  iniciar().then(() => {
    window.CKIE = { ...motor, ...lote };  // the engine, for the console
    const ESTADOS = estados();
    const campo = new CampoMascarado();
    let atual = '';         // the state the field is shaped for
    let alterado = false;   // typed into since the page last set it
    let visita = false;     // within one visit to the field: leaving for another window ends none

    // ---- The entry field ----------------------------------------------------

    // A verdict, and its announcement, answer only for what was checked.
    function limparVeredito() {
      veredito.className = '';
      veredito.replaceChildren();
    }

    function mostrar(cursor) {
      if (inscricao.value !== campo.exibido) limparVeredito();
      inscricao.value = campo.exibido;
      inscricao.setSelectionRange(cursor, cursor);  // kept for the next focus too
    }

    function recusado() {
      inscricao.classList.remove('recusado');
      void inscricao.offsetWidth;  // restarts the animation
      inscricao.classList.add('recusado');
    }

    // Every edit goes to the field's model, the window's own: it chooses the
    // form from what is typed (PE in force: 9 or 14 digits; SP's "P"), takes
    // a paste whole or refuses it, and says where the caret goes.
    function editar(e) {
      mostrar(e.cursor);
      if (e.mudou) alterado = true;
      if (e.recusou) recusado();
    }

    // Every change goes through the mask; the browser's own edit never lands.
    inscricao.addEventListener('beforeinput', (e) => {
      if (e.inputType === 'insertLineBreak') return;  // Enter: the form's submission
      e.preventDefault();
      const { selectionStart: inicio, selectionEnd: fim } = inscricao;
      if (e.inputType.startsWith('insert')) {
        const texto = e.data ?? e.dataTransfer?.getData('text/plain') ?? '';
        if (e.inputType === 'insertText') editar(campo.inserir(inicio, fim, texto));
        else editar(campo.colar(inicio, fim, texto));  // pasted, dropped, or the browser's replacement
      } else if (e.inputType.startsWith('delete')) {
        editar(campo.excluir(inicio, fim, e.inputType.includes('Backward')));
      }
    });
    // An edit that could not be cancelled (an input method's) is undone.
    inscricao.addEventListener('input', () => {
      if (inscricao.value !== campo.exibido) mostrar(campo.proximaPosicao(0));
    });
    // A caret past the first blank position goes back to it: typing there
    // would leave a hole, and at the end would be refused.
    function ajustarCursor() {
      const { selectionStart: inicio, selectionEnd: fim } = inscricao;
      const cursor = campo.clicar(inicio);
      if (inicio === fim && cursor !== inicio) inscricao.setSelectionRange(cursor, cursor);
    }
    inscricao.addEventListener('focus', () => {
      if (!visita) campo.guardar();  // what Escape brings back
      visita = true;
      ajustarCursor();
      setTimeout(ajustarCursor);  // after the browser has placed the caret
    });
    inscricao.addEventListener('click', ajustarCursor);
    inscricao.addEventListener('blur', () => { visita = !document.hasFocus(); });
    inscricao.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      campo.restaurar();
      alterado = false;
      mostrar(campo.proximaPosicao(0));
    });

    // ---- The state list -------------------------------------------------------

    // Shapes the field for the state `uf` names (a code, a name, an IBGE
    // number, read by the engine), keeping the digits typed; again when the
    // rules change. Gives the state's code, '' for no state.
    function aplicar(uf, regrasMudaram = false) {
      const regras = vigentes() ? 'vigentes' : 'classicas';
      const codigo = campo.definirEstado(uf, { regras });
      if (!codigo || (codigo === atual && !regrasMudaram)) return codigo;
      limparVeredito();
      atual = codigo;
      campo.guardar();
      alterado = false;
      formato.textContent = `Formato de ${codigo}: ${campo.mascaras.join(' ou ')}`;
      mostrar(campo.proximaPosicao(0));
      return codigo;
    }

    for (const uf of ESTADOS) lista.append(new Option(uf));
    estado.addEventListener('input', (e) => {
      limparVeredito();  // whatever the text now names, the verdict was for another
      const texto = estado.value;
      if (e.inputType === 'insertText') {
        // The first code that begins with what was typed, in capitals, its rest selected.
        const item = texto && ESTADOS.find((uf) => uf.startsWith(texto.toUpperCase()));
        if (!item) {
          aplicar(texto);  // a name, a number: the state it names, the text as typed
          return;
        }
        estado.value = item;
        estado.setSelectionRange(texto.length, item.length);
        aplicar(item);
      } else {  // picked from the list, pasted
        const codigo = aplicar(texto);
        if (codigo) estado.value = codigo;
      }
    });
    // The arrow keys move through the codes, as in the window's list (Alt+Down opens it).
    estado.addEventListener('keydown', (e) => {
      if ((e.key !== 'ArrowDown' && e.key !== 'ArrowUp') || e.altKey || e.ctrlKey || e.metaKey) return;
      e.preventDefault();
      const i = ESTADOS.indexOf(atual);
      const j = i < 0 ? 0 : Math.min(ESTADOS.length - 1, Math.max(0, i + (e.key === 'ArrowDown' ? 1 : -1)));
      estado.value = ESTADOS[j];
      estado.select();
      aplicar(ESTADOS[j]);
    });
    // Leaving the list shows the code of the state its text names.
    estado.addEventListener('change', () => {
      const texto = estado.value.trim().toUpperCase();
      const item = texto && ESTADOS.find((uf) => uf.startsWith(texto));
      const codigo = item ? aplicar(item) : aplicar(estado.value);
      if (codigo) estado.value = codigo;
    });

    // ---- The check --------------------------------------------------------------

    function mostrarVeredito(v, motivo) {
      veredito.className = CLASSES[v];
      veredito.replaceChildren(paragrafo('texto', TEXTOS[v]));
      if (v !== 0 && motivo) veredito.append(paragrafo('motivo', `Motivo: ${motivo}.`));
    }

    formulario.addEventListener('submit', (e) => {
      e.preventDefault();
      if (alterado && !campo.completa) {
        veredito.className = 'recusa';
        veredito.replaceChildren(paragrafo('texto', RECUSA));
        visita = true;  // back to the same visit: Escape still undoes it
        inscricao.focus();
        const lacuna = campo.primeiraLacuna;
        inscricao.setSelectionRange(lacuna, lacuna);
        return;
      }
      const r = analisar(campo.texto, estado.value.trim(), { regras: vigentes() ? 'vigentes' : 'classicas' });
      mostrarVeredito(TEXTO_DO_VEREDITO[r.veredito], r.motivo);
    });

    // ---- Spreadsheets ---------------------------------------------------------------

    const fonte = $('programa').textContent;  // the worker runs this same script
    let trabalho = null, ultimo = null;

    // What a file that is no text is, from its first bytes: the batch reader
    // reads CSV and TSV, and would take any other file for one. A zip or
    // Office's old container goes to the worker, which reads .xlsx and .ods
    // and says why it cannot read the rest.
    const NAO_TEXTO = [
      // the first bytes, a text among the first 4 KiB ('' any), what the file is
      ['%PDF-', '', 'um documento PDF'],
      ['\x89PNG', '', 'uma imagem PNG'],
      ['\xff\xd8\xff', '', 'uma imagem JPEG'],
      ['\x1f\x8b', '', 'um arquivo compactado (gzip)'],
      ['\xff\xfe', '', ''],  // UTF-16 text, which the reader reads and writes back as it came
      ['\xfe\xff', '', ''],
    ];
    const PASTAS = ['PK\x03\x04', '\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1'];
    async function naoTexto(f) {
      const bytes = String.fromCharCode(...new Uint8Array(await f.slice(0, 4096).arrayBuffer()));
      if (PASTAS.some((inicio) => bytes.startsWith(inicio))) return '';
      const tipo = NAO_TEXTO.find(([inicio, dentro]) => bytes.startsWith(inicio) && bytes.includes(dentro));
      return tipo ? tipo[2] : bytes.includes('\0') ? 'um arquivo binário' : '';
    }

    let escolha = 0;  // the latest file chosen or dropped
    async function receber(f, nomePlanilha = '') {
      const vez = ++escolha;
      const tipo = await naoTexto(f);
      if (vez !== escolha) return;
      if (!tipo) return conferirArquivo(f, nomePlanilha);
      if (trabalho) trabalho.terminate();
      trabalho = null;
      ultimo = f;
      mostrarPlanilhas();
      progresso.hidden = true;
      baixar.hidden = true;
      resumo.textContent = `${f.name} é ${tipo}, não uma planilha CSV, TSV, .xlsx ou .ods: salve-a num desses formatos e escolha esse arquivo.`;
    }

    // The reader's words are validar-ie's; the page names its own controls.
    const TERMOS = [
      [/com --uf e --ie \(nome ou posição\)/, 'em “Colunas e separador” (o nome no cabeçalho ou a posição)'],
      [/com --uf e --ie \(nome, posição ou letra\)/, 'em “Colunas e separador” (o nome no cabeçalho, a posição ou a letra)'],
      [/--uf e --ie indicam a mesma coluna/, 'a coluna da UF e a do número são a mesma'],
      [/^--uf\b/, 'Coluna da UF'],
      [/^--ie\b/, 'Coluna do número'],
    ];
    const nossosTermos = (m) => TERMOS.reduce((t, [de, para]) => t.replace(de, para), m);

    // A workbook comes back in its own format, whatever its name; a CSV keeps
    // its extension, but for a workbook's, which its text would belie.
    function nomeResultado(nome, formato) {
      const ponto = nome.lastIndexOf('.');
      const base = ponto > 0 ? nome.slice(0, ponto) : nome;
      if (formato) return `${base}-conferida.${formato}`;
      if (ponto > 0 && /^\.(xlsx|xlsm|xls|ods)$/i.test(nome.slice(ponto))) return `${base}-conferida.csv`;
      return ponto > 0 ? `${base}-conferida${nome.slice(ponto)}` : `${nome}-conferida.tsv`;
    }

    // The workbook's sheets, to choose another; hidden for a CSV and a one-sheet workbook.
    const escolhaPlanilha = $('escolha-planilha'), planilha = $('planilha');
    function mostrarPlanilhas(nomes = [], atual = '') {
      planilha.replaceChildren(...nomes.map((n) => new Option(n, n, false, n === atual)));
      escolhaPlanilha.hidden = nomes.length < 2;
    }

    function conferirArquivo(f, nomePlanilha = '') {
      if (trabalho) trabalho.terminate();
      if (f !== ultimo) mostrarPlanilhas();
      ultimo = f;
      const url = URL.createObjectURL(new Blob([fonte], { type: 'text/javascript' }));
      const w = trabalho = new Worker(url);
      progresso.value = 0;
      progresso.hidden = false;
      baixar.hidden = true;
      resumo.textContent = `Conferindo ${f.name}…`;
      const fim = () => {
        URL.revokeObjectURL(url);
        w.terminate();
        if (trabalho === w) trabalho = null;
        progresso.hidden = true;
      };
      w.onmessage = ({ data }) => {
        if (trabalho !== w) return;
        if (data.tipo === 'progresso') {
          progresso.value = data.total ? data.lidos / data.total : 1;
          return;
        }
        fim();
        if (data.tipo === 'falha') {
          resumo.textContent = `Não foi possível conferir ${f.name}: ${nossosTermos(data.mensagem)}`;
          return;
        }
        const c = data.contagem;
        const linhas = c.valida + c.invalida + c.erro + c.isento + c.vazia + c.emBranco;
        const nome = nomeResultado(f.name, data.formato);
        if (data.formato) mostrarPlanilhas(data.planilhas, data.planilha);
        const lido = data.formato && data.planilhas.length > 1 ? `${f.name}, planilha ${data.planilha}` : f.name;
        if (baixar.href) URL.revokeObjectURL(baixar.href);
        baixar.href = URL.createObjectURL(data.resultado);
        baixar.download = nome;
        baixar.textContent = `Baixar ${nome}`;
        baixar.hidden = false;
        resumo.dataset.ms = data.ms;
        resumo.textContent = `${lido}: ${plural(linhas, 'linha', 'linhas')} em ` +
          `${data.ms < 1000 ? `${numero(Math.max(1, Math.round(data.ms)))} ms` : `${(data.ms / 1000).toLocaleString('pt-BR', { maximumFractionDigits: 2 })} s`}: ` +
          `${plural(c.valida, 'válida', 'válidas')}, ${plural(c.invalida, 'inválida', 'inválidas')}, ` +
          `${numero(c.erro)} com erro, ${plural(c.isento, 'isenta', 'isentas')}` +
          // As validar-ie counts them: only when there are such records.
          `${c.vazia ? `, ${plural(c.vazia, 'vazia', 'vazias')}` : ''}${c.emBranco ? `, ${numero(c.emBranco)} em branco` : ''}.`;
      };
      w.onerror = (e) => {
        e.preventDefault();
        if (trabalho !== w) return;
        fim();
        resumo.textContent = `Não foi possível conferir ${f.name}: ${e.message}`;
      };
      w.postMessage({
        arquivo: f, explica: explica.checked, vigentes: vigentes(),
        separador: $('separador').value, uf: $('coluna-uf').value.trim(), ie: $('coluna-ie').value.trim(),
        planilha: nomePlanilha,
      });
    }

    arquivo.addEventListener('change', () => { if (arquivo.files[0]) receber(arquivo.files[0]); });
    // The options apply to the file already chosen too, and to the sheet chosen in it.
    const outraVez = () => { if (ultimo) receber(ultimo, planilha.value); };
    for (const opcao of [explica, $('coluna-uf'), $('coluna-ie'), $('separador'), planilha])
      opcao.addEventListener('change', outraVez);
    formulario.elements.regras.forEach((r) => r.addEventListener('change', () => {
      limparVeredito();
      aplicar(atual, true);
      outraVez();
    }));
    // A file dropped anywhere is taken, never opened in place of the page.
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      soltar.classList.add('sobre');
    });
    document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) soltar.classList.remove('sobre'); });
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      soltar.classList.remove('sobre');
      const f = e.dataTransfer.files[0];
      if (f) receber(f);
    });

    // ---- Start: PE chosen, the field shaped and focused --------------------------

    for (const c of [inscricao, estado, arquivo, $('checar')]) c.disabled = false;
    aplicar(estado.value);
    inscricao.focus();
    mostrar(campo.proximaPosicao(0));
    document.documentElement.dataset.pronto = String(performance.now());
  }, semWebAssembly);
}
