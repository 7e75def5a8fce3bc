# Debian packages, made by `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON (scripts/pacote.sh does both).
# One package per install component, one row per package below; their
# dependencies on system libraries are computed by dpkg-shlibdeps, those on
# each other come from DEPENDE. Each package gets the licence as
# /usr/share/doc/<package>/copyright and the changelog.Debian.gz of
# cmake/debian/changelog; shared libraries get an ldconfig trigger.
include_guard(GLOBAL)
set(CPACK_PACKAGE_CONTACT "Validador de IE <validador-ie@example.org>" CACHE STRING
  "Maintainer of the Debian packages, \"Name <address>\": a packager sets their own")
set(CKIE_PACOTE_REVISAO 1 CACHE STRING "Debian revision of the packages (the -1 of 1.1.0-1)")

set(CPACK_PACKAGE_NAME validador-ie)
set(CPACK_PACKAGE_VENDOR "Validador de IE contributors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CKIE_PACOTE_REVISAO})
set(CPACK_DEBIAN_PACKAGE_SOURCE validador-ie)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps finds the project's own libraries in the build, and the
# dependency on their packages comes from DEPENDE.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src/CKIE)
# CPack writes maintainer scripts that call ldconfig; cmake/debian/triggers.cmake
# replaces them by the trigger.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/triggers.cmake)

# The copyright file in Debian's machine-readable format, the licence's text
# taken from LICENSE; the changelog compressed as Debian keeps it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _licenca)
string(STRIP "${_licenca}" _licenca)
string(FIND "${_licenca}" "Permission" _inicio)
string(SUBSTRING "${_licenca}" ${_inicio} -1 _licenca)
string(REPLACE "\n" "\n " _licenca " ${_licenca}")
string(REPLACE "\n \n" "\n .\n" CKIE_LICENCA "${_licenca}")
set(CKIE_VERSAO_PACOTE ${PROJECT_VERSION}-${CKIE_PACOTE_REVISAO})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND gzip -9 -n -c changelog > changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/debian VERBATIM)
add_custom_target(changelog_debian ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")

set(CPACK_COMPONENTS_ALL "")
# ckie_pacote(COMPONENTE NOME SECAO [BIBLIOTECA] [DEPENDE componentes...] DESCRICAO texto
#             [SOBREPOR "lintian tag" PORQUE "reason"]):
# the package NOME of the install component COMPONENTE; DESCRICAO's first line
# is the synopsis, the rest the long description, paragraphs apart by an empty
# line; SOBREPOR, a lintian override of its own, after its reason.
function(ckie_pacote componente nome secao)
  cmake_parse_arguments(PARSE_ARGV 3 P "BIBLIOTECA" "DESCRICAO;SOBREPOR;PORQUE" "DEPENDE")
  string(TOUPPER ${componente} C)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${componente} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${nome} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_SECTION ${secao} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_DESCRIPTION "${P_DESCRICAO}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${C}_DEPENDS ${P_DEPENDE} PARENT_SCOPE)
  if(P_BIBLIOTECA)
    set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers PARENT_SCOPE)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${nome} COMPONENT ${componente})
  # The packages are not uploaded to Debian's archive, so their first
  # changelog entry closes no "intent to package" bug.
  file(WRITE ${PROJECT_BINARY_DIR}/debian/${nome}.lintian
    "# Not uploaded to Debian: no intent-to-package bug to close.\n${nome}: initial-upload-closes-no-bugs\n")
  if(P_SOBREPOR)
    file(APPEND ${PROJECT_BINARY_DIR}/debian/${nome}.lintian "# ${P_PORQUE}\n${nome}: ${P_SOBREPOR}\n")
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/debian/${nome}.lintian RENAME ${nome}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${componente})
endfunction()

ckie_pacote(libckie libckie1 libs BIBLIOTECA DESCRICAO
"rules engine for Brazilian state registration numbers (IE)
libckie tells whether an Inscrição Estadual is valid for one of the 27
Brazilian states, under their classic rules or under those in force today,
and why not when it is not; it also generates, detects and formats such
numbers.

It has a C++ API and a C interface for every language that calls C (Python's
ctypes, C#'s P/Invoke, Free Pascal). This package holds the shared library.")

ckie_pacote(libckie_dev libckie-dev libdevel DEPENDE libckie DESCRICAO
"rules engine for Brazilian state registration numbers: development files
The headers of libckie, for C++ (CKIE.h) and for C (ckie_c.h), its CMake
package (find_package(ckie) gives ckie::ckie) and its pkg-config file
(ckie.pc).")

ckie_pacote(validar_ie validar-ie utils DEPENDE libckie DESCRICAO
"command-line checker of Brazilian state registration numbers (IE)
validar-ie tells whether an Inscrição Estadual is valid for its state, and
why not. It checks one number from its arguments, or millions from a file or
a spreadsheet's export (CSV, tab-separated) on every core, keeping the
columns and writing a verdict for each record. It also generates and formats
numbers.

It needs no graphical environment.")

if(IE_JANELA)
  ckie_pacote(libckie_componente libckie-componente1 libs BIBLIOTECA DEPENDE libckie DESCRICAO
"Qt component for Brazilian state registration numbers (IE)
TCKIE, for Qt 6 Widgets programs, holds a number and a state as properties,
checks them with libckie and shows the verdict in a message box; it also
gives each state's entry mask and zero template. This package holds the
shared library.")

  ckie_pacote(libckie_componente_dev libckie-componente-dev libdevel DEPENDE libckie_componente libckie_dev
    DESCRICAO
"Qt component for Brazilian state registration numbers: development files
The header of TCKIE (TCKIE.h) and its part of libckie's CMake package:
find_package(ckie COMPONENTS componente) gives ckie::componente.")
  set(CPACK_DEBIAN_LIBCKIE_COMPONENTE_DEV_PACKAGE_DEPENDS qt6-base-dev)

  ckie_pacote(validador_ie validador-ie utils DEPENDE libckie_componente DESCRICAO
"window to check Brazilian state registration numbers (IE)
validador-ie is a small window: pick the state, type the number into the
field shaped to that state's layout, press Checar, and a box tells
whether the Inscrição Estadual is valid. The command-line checker is in the
package validar-ie.")
endif()

# The SQL extensions carry the engine inside them: they need no libckie1.
if(IE_POSTGRESQL)
  ckie_pacote(postgresql postgresql-${IE_PG_MAIOR}-validador-ie database DESCRICAO
"PostgreSQL ${IE_PG_MAIOR} extension checking Brazilian state registration numbers (IE)
After CREATE EXTENSION validador_ie (a database owner may run it), a
database checks an Inscrição Estadual where the data lives: ie_confere(uf,
ie) in a CHECK constraint refuses a wrong number saying why; ie_valida(uf,
ie) and ie_veredito(uf, ie) judge it in a WHERE or an index, ie_motivo(uf,
ie) says why it is refused, ie_formata(uf, ie) writes it in its state's
layout, ie_mascara(uf) gives the entry masks and ie_detecta(ie) the states
that accept it. The functions are immutable, strict and parallel safe.")
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS postgresql-${IE_PG_MAIOR})
endif()

if(IE_SQLITE)
  ckie_pacote(sqlite libckie-sqlite database BIBLIOTECA DESCRICAO
"SQLite extension checking Brazilian state registration numbers (IE)
A loadable extension (.load libckie_sqlite in the sqlite3 shell,
sqlite3_load_extension elsewhere) with the functions ie_confere(uf, ie),
ie_valida, ie_veredito, ie_motivo, ie_isento, ie_formata, ie_mascara,
ie_mascaras and ie_detecta. They are deterministic and innocuous, so fit for
CHECK constraints, indexes and generated columns."
    SOBREPOR "shared-library-lacks-version *"
    PORQUE "A loadable extension, opened by its name and never linked: no ABI version to carry.")
  set(CPACK_DEBIAN_SQLITE_PACKAGE_ENHANCES "sqlite3, libsqlite3-0")
endif()

# The Python module, over libckie1: for Debian's python3 (the version it was
# built for, as dh_python3 would say it) and its NumPy.
if(IE_PYTHON)
  ckie_pacote(python3_validador_ie python3-validador-ie python DEPENDE libckie DESCRICAO
"Python module checking Brazilian state registration numbers (IE)
validador_ie tells whether an Inscrição Estadual is valid for its state and
why not, with validar-ie's answers: one number at a time, or whole columns
(lists, NumPy arrays, pandas series) at millions of rows a second, the GIL
released meanwhile. Missing values, numbers that lost their zeros in a
spreadsheet and states written out get answers of their own.")
  set(CPACK_DEBIAN_PYTHON3_VALIDADOR_IE_PACKAGE_DEPENDS
    "python3 (>= ${IE_PYTHON_VERSAO}~), python3 (<< ${IE_PYTHON_PROXIMA}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON3_VALIDADOR_IE_PACKAGE_SUGGESTS "python3-pandas, python3-dask, python3-distributed")
  # Its bytecode made on installing and removed with it (debian/python3/).
  set(CPACK_DEBIAN_PYTHON3_VALIDADOR_IE_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/python3/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/python3/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
