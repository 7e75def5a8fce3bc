# Puts the style, the engine, the worker and the page's script into the page,
# and the icon as a data URL: one file that needs nothing else.
# The worker's script is the workbook bundle followed by trabalhador.js.
#   cmake -DFONTE=web -DMOTOR=ckie.js -DPASTA=bundle.js -DICONE=icon.svg -DSAIDA=page.html -P montar.cmake
file(READ ${FONTE}/pagina.html pagina)
file(READ ${FONTE}/estilo.css estilo)
file(READ ${FONTE}/pagina.js script)
file(READ ${FONTE}/trabalhador.js trabalhador)
file(READ ${PASTA} pasta)
string(PREPEND trabalhador "${pasta}\n")
file(READ ${MOTOR} motor)
file(READ ${ICONE} icone HEX)

foreach(parte motor script trabalhador)
  # Inside a <script> element, "</script" would end it early.
  string(FIND "${${parte}}" "</script" fim)
  if(NOT fim EQUAL -1)
    message(FATAL_ERROR "${parte} holds \"</script\" and cannot be inlined")
  endif()
endforeach()

# The icon as a percent-encoded data URL: every byte as %XX.
string(REGEX REPLACE "(..)" "%\\1" icone "${icone}")

foreach(parte estilo motor trabalhador script icone)
  string(TOUPPER "${parte}" marca)
  string(REPLACE "@${marca}@" "${${parte}}" pagina "${pagina}")
endforeach()
file(WRITE ${SAIDA} "${pagina}")
