# The installer (build/windows/validador-ie-VERSION.msi), made by wixl from
# src/windows/validador-ie.wxs.in: the programs stripped, the page, the texts
# of the zip (cmake/zip.cmake). Without wixl, no installer.
find_program(IE_WIXL wixl)
find_program(IE_MSIBUILD msibuild)
if(NOT IE_WIXL OR NOT IE_MSIBUILD)
  message(STATUS "wixl (msitools) not found: no installer")
  return()
endif()
set(_msi ${PROJECT_BINARY_DIR}/validador-ie-${PROJECT_VERSION}.msi)
set(_arquivos ${PROJECT_BINARY_DIR}/instalador)
# wixl takes the files' names relative to where it runs: this build's folder.
set(IE_TEXTOS textos)
# Each file: its id, name and the target or file it comes from.
set(_programas validar-ie ckie_dll)
if(TARGET janela_windows)
  list(APPEND _programas janela_windows)
endif()
set(IE_ARQUIVOS_MSI "")
set(_copias "")
set(_dependencias "")
foreach(_alvo ${_programas})
  get_target_property(_nome ${_alvo} OUTPUT_NAME)
  if(NOT _nome)
    set(_nome ${_alvo})
  endif()
  get_target_property(_tipo ${_alvo} TYPE)
  if(_tipo STREQUAL "EXECUTABLE")
    string(APPEND _nome .exe)
  else()
    string(APPEND _nome .dll)
  endif()
  string(MAKE_C_IDENTIFIER ${_nome} _id)
  string(APPEND IE_ARQUIVOS_MSI "              <File Id=\"${_id}\" Source=\"instalador/${_nome}\" Name=\"${_nome}\"/>\n")
  list(APPEND _copias COMMAND ${CMAKE_STRIP} $<TARGET_FILE:${_alvo}> -o ${_arquivos}/${_nome})
  list(APPEND _dependencias ${_alvo})
endforeach()
foreach(_texto LEIA-ME.txt LICENSE.txt)
  string(MAKE_C_IDENTIFIER ${_texto} _id)
  string(APPEND IE_ARQUIVOS_MSI "              <File Id=\"${_id}\" Source=\"textos/${_texto}\" Name=\"${_texto}\"/>\n")
endforeach()
set(IE_ATALHOS_MSI "")
if(TARGET janela_windows)
  string(APPEND IE_ATALHOS_MSI "            <Shortcut Id=\"AtalhoJanela\" Name=\"Validador de IE\" Description=\"Confere uma Inscrição Estadual\" Target=\"[INSTALLDIR]validador-ie.exe\" WorkingDirectory=\"INSTALLDIR\"/>\n")
endif()
if(EXISTS ${IE_PAGINA})
  string(APPEND IE_ARQUIVOS_MSI "              <File Id=\"pagina\" Source=\"instalador/validador-ie.html\" Name=\"validador-ie.html\"/>\n")
  list(APPEND _copias COMMAND ${CMAKE_COMMAND} -E copy ${IE_PAGINA} ${_arquivos}/validador-ie.html)
  string(APPEND IE_ATALHOS_MSI "            <Shortcut Id=\"AtalhoPagina\" Name=\"Validador de IE no navegador\" Description=\"A conferência na página, sem internet\" Target=\"[INSTALLDIR]validador-ie.html\"/>\n")
  list(APPEND _dependencias ${IE_PAGINA})
endif()
set(_wxs ${PROJECT_BINARY_DIR}/validador-ie.wxs)
# The .wxs in Windows-1252, as it says it is.
configure_file(${PROJECT_SOURCE_DIR}/src/windows/validador-ie.wxs.in ${_wxs}.utf8 @ONLY)
add_custom_command(OUTPUT ${_msi}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_arquivos}
  ${_copias}
  COMMAND iconv -f UTF-8 -t WINDOWS-1252 ${_wxs}.utf8 -o ${_wxs}
  COMMAND ${IE_WIXL} -o ${_msi} ${_wxs}
  # validar-ie on the user's PATH, appended at install ("=", [~];), taken
  # away at removal ("-"): the table and the two actions wixl leaves out.
  COMMAND ${IE_MSIBUILD} ${_msi} -i ${PROJECT_SOURCE_DIR}/src/windows/caminho.idt
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)"
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  DEPENDS ${_dependencias} ${_wxs}.utf8 ${_textos}/LEIA-ME.txt ${PROJECT_SOURCE_DIR}/src/windows/caminho.idt
  COMMENT "Making the installer validador-ie-${PROJECT_VERSION}.msi"
  VERBATIM)
add_custom_target(instalador ALL DEPENDS ${_msi})
