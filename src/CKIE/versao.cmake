# The version of the engine and of the whole project, kept here alone so that
# the engine's folder carries it when added on its own.
set(CKIE_VERSAO 1.1.0)
