# zlib, expat and libzip for the Windows build: the source packages of the
# versions the Linux build links, fetched from Debian by
# scripts/fontes_debian.sh when configuring (once, into this build folder),
# cross-compiled as static libraries by ExternalProject when building. They
# stand in for the targets that src/planilha finds on Linux (ZLIB::ZLIB,
# EXPAT::EXPAT, PkgConfig::LIBZIP); their licences go into the zip.
include(ExternalProject)
set(_terceiros ${PROJECT_BINARY_DIR}/terceiros)
set(_fontes ${_terceiros}/fontes)
set(_prefixo ${_terceiros}/prefixo)
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fontes_debian.sh ${_fontes}
                  zlib1g-dev libexpat1-dev libzip-dev
                RESULT_VARIABLE _resultado)
if(NOT _resultado EQUAL 0)
  message(FATAL_ERROR "The sources of zlib, expat and libzip could not be fetched (scripts/fontes_debian.sh)")
endif()
file(MAKE_DIRECTORY ${_prefixo}/include ${_prefixo}/lib)

set(_comum
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${_prefixo}
  -DCMAKE_INSTALL_LIBDIR=lib
  -DBUILD_SHARED_LIBS=OFF
  # The libraries' own warnings are not this project's.
  "-DCMAKE_C_FLAGS=-w"
  -Wno-dev)
set(_passos LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# The static library alone: Debian's source leaves out win32/, which the
# DLL's resources come from.
set(_zlib ${_prefixo}/lib/libzlibstatic.a)
ExternalProject_Add(terceiros_zlib_construir
  PREFIX ${_terceiros}/zlib
  SOURCE_DIR ${_fontes}/zlib
  CMAKE_ARGS ${_comum}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zlibstatic
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libzlibstatic.a ${_prefixo}/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/zlib.h <BINARY_DIR>/zconf.h ${_prefixo}/include/
  BUILD_BYPRODUCTS ${_zlib}
  ${_passos})

# As Debian builds it (debian/rules, with autotools): XML_GE=1, and XML_DTD
# and XML_NS defined as 1, which Debian's patches test for and expat's own
# CMake template defines empty.
set(_expat ${_prefixo}/lib/libexpat.a)
ExternalProject_Add(terceiros_expat_construir
  PREFIX ${_terceiros}/expat
  SOURCE_DIR ${_fontes}/expat
  SOURCE_SUBDIR expat
  PATCH_COMMAND sed -i -e "s/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/"
    -e "s/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/" <SOURCE_DIR>/expat/expat_config.h.cmake
  CMAKE_ARGS ${_comum} "-DCMAKE_C_FLAGS=-w -DXML_GE=1" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
  BUILD_BYPRODUCTS ${_expat}
  ${_passos})

# libzip with deflate alone, as workbooks are made: no bzip2, xz or encryption.
set(_libzip ${_prefixo}/lib/libzip.a)
ExternalProject_Add(terceiros_libzip_construir
  PREFIX ${_terceiros}/libzip
  SOURCE_DIR ${_fontes}/libzip
  CMAKE_ARGS ${_comum} -DZLIB_INCLUDE_DIR=${_prefixo}/include -DZLIB_LIBRARY=${_zlib}
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  DEPENDS terceiros_zlib_construir
  BUILD_BYPRODUCTS ${_libzip}
  ${_passos})

# The targets src/planilha links, as on Linux. Static on Windows: expat.h is
# told so, or it would import from a DLL (libzip's zipconf.h says it itself).
add_library(terceiros_zlib INTERFACE)
target_include_directories(terceiros_zlib INTERFACE ${_prefixo}/include)
target_link_libraries(terceiros_zlib INTERFACE ${_zlib})
add_dependencies(terceiros_zlib terceiros_zlib_construir)
add_library(ZLIB::ZLIB ALIAS terceiros_zlib)

add_library(terceiros_expat INTERFACE)
target_include_directories(terceiros_expat INTERFACE ${_prefixo}/include)
target_link_libraries(terceiros_expat INTERFACE ${_expat})
target_compile_definitions(terceiros_expat INTERFACE XML_STATIC)
add_dependencies(terceiros_expat terceiros_expat_construir)
add_library(EXPAT::EXPAT ALIAS terceiros_expat)

add_library(terceiros_libzip INTERFACE)
target_include_directories(terceiros_libzip INTERFACE ${_prefixo}/include)
target_link_libraries(terceiros_libzip INTERFACE ${_libzip} terceiros_zlib advapi32)
add_dependencies(terceiros_libzip terceiros_libzip_construir)
add_library(PkgConfig::LIBZIP ALIAS terceiros_libzip)

# Their licences, for the zip and the installer.
set(IE_LICENCAS_TERCEIROS
  "zlib|${_fontes}/zlib/LICENSE"
  "expat|${_fontes}/expat/expat/COPYING"
  "libzip|${_fontes}/libzip/LICENSE")
