# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack gives every package that holds a shared library a postinst and a
# postrm that call ldconfig; Debian wants the ldconfig trigger instead, which
# the library packages carry (their CONTROL_EXTRA). Each package whose
# maintainer scripts do nothing else is unpacked and built again without them.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(dir ${deb}.d)
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND dpkg-deb -R ${deb} ${dir} COMMAND_ERROR_IS_FATAL ANY)
  set(mudou FALSE)
  foreach(script postinst postrm)
    if(EXISTS ${dir}/DEBIAN/${script})
      file(STRINGS ${dir}/DEBIAN/${script} linhas)
      list(FILTER linhas EXCLUDE REGEX "^[ \t]*(#!/bin/sh|set -e|ldconfig|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|fi|)[ \t]*$")
      if(linhas)
        message(FATAL_ERROR "${deb}: its ${script} does more than call ldconfig: ${linhas}")
      endif()
      file(REMOVE ${dir}/DEBIAN/${script})
      set(mudou TRUE)
    endif()
  endforeach()
  if(mudou)
    if(NOT EXISTS ${dir}/DEBIAN/triggers)
      message(FATAL_ERROR "${deb} holds a shared library but no ldconfig trigger")
    endif()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${dir} ${deb}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${dir})
endforeach()
