# The Windows zip, made by `cpack -G ZIP` in the windows preset's build:
#   validar-ie-VERSION-win64.zip   validar-ie.exe, ckie.dll, LEIA-ME.txt, LICENSE.txt,
#                                  include/ (the C headers), lib/ (import library, ckie.def)
# Its files are the component `windows` alone: the Debian packages' settings
# (pacote.cmake) are not read here.
set(_zip windows)
install(TARGETS validar-ie RUNTIME DESTINATION . COMPONENT ${_zip})
install(TARGETS ckie_dll RUNTIME DESTINATION . COMPONENT ${_zip}
  ARCHIVE DESTINATION lib COMPONENT ${_zip})
install(FILES src/CKIE/ckie.def DESTINATION lib COMPONENT ${_zip})
install(FILES src/CKIE/ckie_c.h ${PROJECT_BINARY_DIR}/src/CKIE/include/ckie_versao.h DESTINATION include
  COMPONENT ${_zip})
# Texts for Notepad: CR LF.
foreach(texto LEIA-ME.txt)
  file(READ docs/windows/${texto} _conteudo)
  string(REPLACE "@CKIE_VERSAO@" ${PROJECT_VERSION} _conteudo "${_conteudo}")
  string(REPLACE "\n" "\r\n" _conteudo "${_conteudo}")
  file(WRITE ${PROJECT_BINARY_DIR}/${texto} "${_conteudo}")
  install(FILES ${PROJECT_BINARY_DIR}/${texto} DESTINATION . COMPONENT ${_zip})
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT ${_zip})
else()
  message(WARNING "No LICENSE in the tree: the zip goes without one")
endif()

set(CPACK_PACKAGE_NAME validar-ie)
set(CPACK_PACKAGE_VENDOR "Validador de IE")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${_zip})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/zip)
include(CPack)
