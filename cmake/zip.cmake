# The Windows zip, made by `cpack -G ZIP` in the windows preset's build:
#   validar-ie-VERSION-win64.zip   validador-ie.exe (the window), validar-ie.exe, ckie.dll,
#                                  validador-ie.html (the page), LEIA-ME.txt, LICENSE.txt,
#                                  include/ (the C headers), lib/ (import library, ckie.def),
#                                  licencas/ (zlib's, expat's and libzip's)
# Its files are the component `windows` alone: the Debian packages' settings
# (pacote.cmake) are not read here.
set(_zip windows)
install(TARGETS validar-ie RUNTIME DESTINATION . COMPONENT ${_zip})
if(TARGET janela_windows)
  install(TARGETS janela_windows RUNTIME DESTINATION . COMPONENT ${_zip})
endif()
install(TARGETS ckie_dll RUNTIME DESTINATION . COMPONENT ${_zip}
  ARCHIVE DESTINATION lib COMPONENT ${_zip})
install(FILES src/CKIE/ckie.def DESTINATION lib COMPONENT ${_zip})
install(FILES src/CKIE/ckie_c.h ${PROJECT_BINARY_DIR}/src/CKIE/include/ckie_versao.h DESTINATION include
  COMPONENT ${_zip})
# Texts as Notepad opens them, old ones too: UTF-8 with its mark, CR LF.
function(ie_texto_windows de para)
  file(READ ${de} _conteudo)
  string(REPLACE "@CKIE_VERSAO@" ${PROJECT_VERSION} _conteudo "${_conteudo}")
  string(REPLACE "\r\n" "\n" _conteudo "${_conteudo}")
  string(REPLACE "\n" "\r\n" _conteudo "${_conteudo}")
  string(ASCII 239 187 191 _marca)
  file(WRITE ${para} "${_marca}${_conteudo}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${de})
endfunction()
set(_textos ${PROJECT_BINARY_DIR}/textos)
ie_texto_windows(${PROJECT_SOURCE_DIR}/docs/windows/LEIA-ME.txt ${_textos}/LEIA-ME.txt)
install(FILES ${_textos}/LEIA-ME.txt DESTINATION . COMPONENT ${_zip})
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  ie_texto_windows(${PROJECT_SOURCE_DIR}/LICENSE ${_textos}/LICENSE.txt)
  install(FILES ${_textos}/LICENSE.txt DESTINATION . COMPONENT ${_zip})
else()
  message(WARNING "No LICENSE in the tree: the zip goes without one")
endif()
# The licences of the libraries inside validar-ie.exe (cmake/terceiros.cmake).
foreach(_licenca ${IE_LICENCAS_TERCEIROS})
  string(REPLACE "|" ";" _partes "${_licenca}")
  list(GET _partes 0 _nome)
  list(GET _partes 1 _arquivo)
  ie_texto_windows(${_arquivo} ${_textos}/licencas/${_nome}.txt)
  install(FILES ${_textos}/licencas/${_nome}.txt DESTINATION licencas COMPONENT ${_zip})
endforeach()

# The offline page, as the web preset builds it: opened by a double-click
# here, by a Start-menu shortcut where the installer puts it.
set(IE_PAGINA ${PROJECT_SOURCE_DIR}/build/web/validador-ie.html CACHE FILEPATH
  "The page for the zip and the installer (cmake --preset web && cmake --build --preset web)")
if(EXISTS ${IE_PAGINA})
  install(FILES ${IE_PAGINA} DESTINATION . COMPONENT ${_zip})
else()
  message(WARNING "${IE_PAGINA} is not built: the zip and the installer go without the page")
endif()

# ckie.dll for 32-bit Windows, built alone with the i686 toolchain, in x86\.
include(ExternalProject)
ExternalProject_Add(ckie32
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/ckie32
  BINARY_DIR ${PROJECT_BINARY_DIR}/ckie32
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release
    -DIE_FONTE=${PROJECT_SOURCE_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/ckie32/x86/ckie.dll ${PROJECT_BINARY_DIR}/ckie32/ckie/libckie.dll.a
  LOG_CONFIGURE ON LOG_OUTPUT_ON_FAILURE ON)
install(FILES ${PROJECT_BINARY_DIR}/ckie32/x86/ckie.dll ${PROJECT_BINARY_DIR}/ckie32/ckie/libckie.dll.a
  DESTINATION x86 COMPONENT ${_zip})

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
include(${CMAKE_CURRENT_LIST_DIR}/instalador.cmake)  # the .msi
