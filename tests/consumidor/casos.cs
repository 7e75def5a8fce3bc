// The cases of casos.tsv through the C interface from C#, by P/Invoke as the
// docs/windows.md declares it: every text asked for with no buffer, then with one of
// the size answered; every state's generated numbers passing its own rules.
//   mcs casos.cs && mono casos.exe casos.tsv   (libckie.so.1, or ckie.dll on Windows)
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class Casos {
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern int ckie_validar([MarshalAs(UnmanagedType.LPUTF8Str)] string inscricao,
                                 [MarshalAs(UnmanagedType.LPUTF8Str)] string uf, int regras);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern IntPtr ckie_veredito([MarshalAs(UnmanagedType.LPUTF8Str)] string inscricao,
                                     [MarshalAs(UnmanagedType.LPUTF8Str)] string uf, int regras);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_explicar([MarshalAs(UnmanagedType.LPUTF8Str)] string inscricao,
                                      [MarshalAs(UnmanagedType.LPUTF8Str)] string uf, int regras,
                                      byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_mascara([MarshalAs(UnmanagedType.LPUTF8Str)] string uf, byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_zeros([MarshalAs(UnmanagedType.LPUTF8Str)] string uf, byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_formatar([MarshalAs(UnmanagedType.LPUTF8Str)] string numero,
                                      [MarshalAs(UnmanagedType.LPUTF8Str)] string uf, int regras,
                                      byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_gerar([MarshalAs(UnmanagedType.LPUTF8Str)] string uf, ulong semente, int regras,
                                   int so_digitos, byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern UIntPtr ckie_estados(byte[] saida, UIntPtr cap);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern uint ckie_detectar([MarshalAs(UnmanagedType.LPUTF8Str)] string numero, int regras);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern IntPtr ckie_estado(int indice);
  [DllImport("ckie", CallingConvention = CallingConvention.Cdecl)]
  static extern IntPtr ckie_versao();

  delegate UIntPtr Chamada(byte[] saida, UIntPtr cap);

  // The whole text of a buffer call: asks the size, then fills a buffer of it.
  static string Texto(Chamada f) {
    int n = (int)f(null, UIntPtr.Zero);
    if (n == 0) throw new InvalidOperationException("no text");
    var b = new byte[n];
    if ((int)f(b, (UIntPtr)n) != n || b[n - 1] != 0) throw new InvalidOperationException("not the size answered");
    return Encoding.UTF8.GetString(b, 0, n - 1);
  }

  static string Estado(int i) => Marshal.PtrToStringAnsi(ckie_estado(i));

  static string Responder(string op, string uf, string numero, int regras) {
    switch (op) {
      case "validar":
        switch (ckie_validar(numero, uf, regras)) {
          case 0: return "valida";
          case 1: return "invalida";
          case 3: return "sem_digitos";
          default: return "a wrong argument";
        }
      case "veredito": return Marshal.PtrToStringAnsi(ckie_veredito(numero, uf, regras)) ?? "NULL";
      case "explicar": return Texto((s, c) => ckie_explicar(numero, uf, regras, s, c));
      case "mascara": return Texto((s, c) => ckie_mascara(uf, s, c));
      case "zeros": return Texto((s, c) => ckie_zeros(uf, s, c));
      case "formatar": return Texto((s, c) => ckie_formatar(numero, uf, regras, s, c));
      case "estados": return Texto(ckie_estados);
      case "detectar": {
        uint bits = ckie_detectar(numero, regras);
        var estados = new StringBuilder();
        for (int i = 0; i < 27; ++i)
          if ((bits >> i & 1) != 0) estados.Append(estados.Length > 0 ? " " : "").Append(Estado(i));
        return estados.ToString();
      }
      default: return "unknown operation " + op;
    }
  }

  static int Main(string[] args) {
    int casos = 0, falhas = 0;
    foreach (string linha in File.ReadAllLines(args[0], Encoding.UTF8)) {
      if (linha.Length == 0 || linha.StartsWith("#")) continue;
      ++casos;
      string[] c = linha.Split('\t');
      string obtido = Responder(c[0], c[1], c[2], c[3] == "vigentes" ? 1 : 0);
      if (obtido != c[4]) {
        Console.WriteLine(linha + ": got \"" + obtido + "\"");
        ++falhas;
      }
    }
    for (int regras = 0; regras <= 1; ++regras)
      for (ulong semente = 1; semente <= 10; ++semente)
        for (int i = 0; i < 27; ++i) {
          ++casos;
          string uf = Estado(i);
          string numero = Texto((s, c) => ckie_gerar(uf, semente, regras, 0, s, c));
          if (ckie_validar(numero, uf, regras) != 0) {
            Console.WriteLine("generated " + numero + " for " + uf + " refused");
            ++falhas;
          }
        }
    Console.WriteLine("casos.cs: " + casos + " cases, " + falhas + " failed (libckie " +
                      Marshal.PtrToStringAnsi(ckie_versao()) + ")");
    return casos > 0 && falhas == 0 ? 0 : 1;
  }
}
