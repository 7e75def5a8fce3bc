{ The cases of casos.tsv through the C interface, from Free Pascal.
    fpc -Fl/caminho/lib casos.pas && ./casos casos.tsv }
program casos;

{$mode objfpc}{$H+}

uses ctypes, SysUtils, Classes;

const
  biblioteca = 'ckie';

function ckie_validar(inscricao, uf: PChar; regras: cint): cint; cdecl; external biblioteca;
function ckie_veredito(inscricao, uf: PChar; regras: cint): PChar; cdecl; external biblioteca;
function ckie_explicar(inscricao, uf: PChar; regras: cint; saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_mascara(uf: PChar; saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_zeros(uf: PChar; saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_formatar(numero, uf: PChar; regras: cint; saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_detectar(numero: PChar; regras: cint): cuint32; cdecl; external biblioteca;
function ckie_gerar(uf: PChar; semente: cuint64; regras: cint; so_digitos: cint; saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_estados(saida: PChar; cap: csize_t): csize_t; cdecl; external biblioteca;
function ckie_estado(indice: cint): PChar; cdecl; external biblioteca;
function ckie_versao: PChar; cdecl; external biblioteca;

var
  conferidos, falhas: Integer;

function Resultado(r: cint): string;
begin
  case r of
    0: Result := 'valida';
    1: Result := 'invalida';
    3: Result := 'sem_digitos';
  else
    Result := 'a wrong argument';
  end;
end;

{ A buffer of the size the library answers, then the text in it. }
function Texto(const op: string; const c: TStringArray; regras: cint): string;
var
  b: array[0..511] of Char;
  n: csize_t;
begin
  b[0] := #0;
  if op = 'explicar' then n := ckie_explicar(PChar(c[2]), PChar(c[1]), regras, @b[0], SizeOf(b))
  else if op = 'mascara' then n := ckie_mascara(PChar(c[1]), @b[0], SizeOf(b))
  else if op = 'zeros' then n := ckie_zeros(PChar(c[1]), @b[0], SizeOf(b))
  else if op = 'estados' then n := ckie_estados(@b[0], SizeOf(b))
  else n := ckie_formatar(PChar(c[2]), PChar(c[1]), regras, @b[0], SizeOf(b));
  if (n = 0) or (n > SizeOf(b)) then Result := 'no text' else Result := StrPas(@b[0]);
end;

function Responder(const c: TStringArray): string;
var
  regras: cint;
  bits: cuint32;
  i: Integer;
  palavra: PChar;
begin
  if c[3] = 'vigentes' then regras := 1 else regras := 0;
  if c[0] = 'validar' then
    Result := Resultado(ckie_validar(PChar(c[2]), PChar(c[1]), regras))
  else if c[0] = 'veredito' then
  begin
    palavra := ckie_veredito(PChar(c[2]), PChar(c[1]), regras);
    if palavra = nil then Result := 'NULL' else Result := StrPas(palavra);
  end
  else if c[0] = 'detectar' then
  begin
    Result := '';
    bits := ckie_detectar(PChar(c[2]), regras);
    for i := 0 to 26 do
      if (bits shr i) and 1 = 1 then
      begin
        if Result <> '' then Result := Result + ' ';
        Result := Result + StrPas(ckie_estado(i));
      end;
  end
  else if (c[0] = 'explicar') or (c[0] = 'mascara') or (c[0] = 'zeros') or (c[0] = 'formatar') or (c[0] = 'estados') then
    Result := Texto(c[0], c, regras)
  else
    Result := 'unknown operation ' + c[0];
end;

var
  arquivo: TStringList;
  linha, obtido: string;
  c: TStringArray;
  regras, i: Integer;
  semente: cuint64;
  numero: array[0..31] of Char;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'usage: casos casos.tsv');
    Halt(2);
  end;
  conferidos := 0;
  falhas := 0;
  arquivo := TStringList.Create;
  arquivo.LoadFromFile(ParamStr(1));
  for linha in arquivo do
  begin
    if (linha = '') or (linha[1] = '#') then Continue;
    Inc(conferidos);
    c := linha.Split([#9]);
    if Length(c) = 4 then
    begin
      SetLength(c, 5);
      c[4] := '';
    end;
    if Length(c) <> 5 then obtido := 'not five fields' else obtido := Responder(c);
    if (Length(c) <> 5) or (obtido <> c[4]) then
    begin
      WriteLn(linha, ': got "', obtido, '"');
      Inc(falhas);
    end;
  end;
  arquivo.Free;

  for regras := 0 to 1 do
    for semente := 1 to 10 do
      for i := 0 to 26 do
      begin
        Inc(conferidos);
        if (ckie_gerar(ckie_estado(i), semente, regras, 0, @numero[0], SizeOf(numero)) > SizeOf(numero))
          or (ckie_validar(@numero[0], ckie_estado(i), regras) <> 0) then
        begin
          WriteLn('generated ', StrPas(@numero[0]), ' for ', StrPas(ckie_estado(i)), ' refused');
          Inc(falhas);
        end;
      end;
  WriteLn('casos.pas: ', conferidos, ' cases, ', falhas, ' failed (libckie ', StrPas(ckie_versao), ')');
  if (conferidos = 0) or (falhas > 0) then Halt(1);
end.
