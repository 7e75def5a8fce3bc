# Puts the style and the page's script (the bundle, which the worker runs
# too) into the page, and the icon as a data URL: one file that needs nothing else.
#   cmake -DFONTE=web -DPROGRAMA=programa.js -DICONE=icon.svg -DSAIDA=page.html -P montar.cmake
file(READ ${FONTE}/pagina.html pagina)
file(READ ${FONTE}/estilo.css estilo)
file(READ ${PROGRAMA} programa)
file(READ ${ICONE} icone HEX)

# Inside a <script> element, "</script" would end it early.
string(FIND "${programa}" "</script" fim)
if(NOT fim EQUAL -1)
  message(FATAL_ERROR "the page's script holds \"</script\" and cannot be inlined")
endif()

# The icon as a percent-encoded data URL: every byte as %XX.
string(REGEX REPLACE "(..)" "%\\1" icone "${icone}")

foreach(parte estilo programa icone)
  string(TOUPPER "${parte}" marca)
  string(REPLACE "@${marca}@" "${${parte}}" pagina "${pagina}")
endforeach()
file(WRITE ${SAIDA} "${pagina}")
