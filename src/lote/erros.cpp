// The system's errors in Portuguese: the C library's words are English.
#include <cerrno>

#include "plataforma.h"

namespace ckie::plataforma {

std::string Descrever_Erro(int erro) {
  switch (erro) {
    case ENOENT: return "arquivo ou pasta não encontrado";
    case EACCES:
    case EPERM: return "acesso negado";
    case EISDIR: return "é uma pasta, não um arquivo";
    case ENOTDIR: return "uma parte do caminho não é uma pasta";
#if defined(_WIN32)
    case EBUSY: return "o arquivo está aberto em outro programa";
#else
    case EBUSY: return "o arquivo está ocupado";
#endif
    case EEXIST: return "o arquivo já existe";
    case ENOSPC: return "não há mais espaço no disco";
#if defined(EDQUOT)
    case EDQUOT: return "a cota de disco se esgotou";
#endif
    case EROFS: return "o disco só permite leitura";
    case EFBIG: return "o arquivo ficaria grande demais";
    case EPIPE: return "a saída foi fechada pelo programa que a lia";
    case EBADF: return "a saída ou a entrada está fechada";
    case EIO: return "erro de leitura ou escrita no dispositivo";
    case ENOMEM: return "memória insuficiente";
    case ENAMETOOLONG: return "o nome é longo demais";
    case EMFILE:
    case ENFILE: return "há arquivos abertos demais";
    case EINVAL: return "operação inválida para este arquivo";
    case EINTR: return "interrompido";
    default: return "erro " + std::to_string(erro) + " do sistema";
  }
}

}  // namespace ckie::plataforma
