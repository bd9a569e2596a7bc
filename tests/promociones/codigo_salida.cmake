# cmake -DCODIGO=N -DESPERADO=TEXT [-DEMULADOR=RUNNER] -DPROGRAMA=FILE -DARGUMENTOS=A|B|...
#       -P codigo_salida.cmake
# Runs the program (through the cross-compiling emulator when there is one), writes its output,
# and fails unless it ended with exit code N and its output holds TEXT. (A test's
# PASS_REGULAR_EXPRESSION would ignore the exit code.)
string(REPLACE "|" ";" argumentos "${ARGUMENTOS}")
execute_process(COMMAND ${EMULADOR} ${PROGRAMA} ${argumentos}
                RESULT_VARIABLE codigo OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
message("${salida}")
if(NOT codigo STREQUAL "${CODIGO}")
    message(FATAL_ERROR "exit code ${codigo}, expected ${CODIGO}")
endif()
string(FIND "${salida}" "${ESPERADO}" donde)
if(donde LESS 0)
    message(FATAL_ERROR "the output does not hold \"${ESPERADO}\"")
endif()
