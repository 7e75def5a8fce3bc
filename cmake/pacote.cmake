# Debian packages, made by `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=ON (scripts/pacote.sh does both):
#   validador-ie      the programs, the shared libraries, desktop entry, icon, manual pages
#   validador-ie-dev  the headers, the CMake package and ckie.pc
# Their dependencies are computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME validador-ie)
set(CPACK_PACKAGE_VENDOR "Validador de IE")
set(CPACK_PACKAGE_CONTACT "Validador de IE <validador-ie@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Checks Brazilian state registration numbers (Inscrição Estadual)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_COMPONENTS_ALL programas desenvolvimento)
set(CPACK_COMPONENT_DESENVOLVIMENTO_DEPENDS programas)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_NAME validador-ie)
set(CPACK_DEBIAN_PROGRAMAS_DESCRIPTION "Checks Brazilian state registration numbers (Inscrição Estadual)
 validar-ie checks numbers from the command line, one at a time or by the
 million; validador-ie is a small window for the same. The rules engine for
 the 27 states comes as libckie, with a C interface.")
set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DESENVOLVIMENTO_PACKAGE_NAME validador-ie-dev)
set(CPACK_DEBIAN_DESENVOLVIMENTO_DESCRIPTION "Rules engine for Brazilian state registration numbers: development files
 The headers of libckie (C++ and C), its CMake package (find_package(ckie))
 and its pkg-config file (ckie.pc).")
set(CPACK_DEBIAN_DESENVOLVIMENTO_PACKAGE_SECTION libdevel)
include(CPack)
