# The code's style, checked: cmake -DRAIZ=<top of the tree> -DCLANG_FORMAT=<clang-format> -P comprobar.cmake
#
# Every .h and .cpp of the tree's own folders must be as .clang-format lays it out. One clang-format
# run over the whole list (it is cheap); a file that differs fails the check, named with its first
# differing line. "clang-format -i FILE" mends it. The files are listed when the check runs, so a new
# one is covered without configuring again.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED RAIZ OR NOT DEFINED CLANG_FORMAT)
    message(FATAL_ERROR "usage: cmake -DRAIZ=<tree> -DCLANG_FORMAT=<clang-format> -P comprobar.cmake")
endif()
if(NOT CLANG_FORMAT)
    # The test's SKIP_REGULAR_EXPRESSION matches this line.
    message("clang-format-14 not found (tools/deps installs it): the style is not checked")
    return()
endif()

set(patrones)
foreach(carpeta IN ITEMS src tests bench servicio fuzz tools)
    list(APPEND patrones ${RAIZ}/${carpeta}/*.h ${RAIZ}/${carpeta}/*.cpp)
endforeach()
file(GLOB_RECURSE archivos RELATIVE ${RAIZ} ${patrones})
list(SORT archivos)

execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --ferror-limit=1 ${archivos}
                WORKING_DIRECTORY ${RAIZ}
                RESULT_VARIABLE estado
                ERROR_VARIABLE salida)
list(LENGTH archivos cuantos)
if(estado EQUAL 0)
    message("${cuantos} files as .clang-format lays them out")
    return()
endif()

# clang-format's diagnostics read "FILE:LINE:COLUMN: error: code should be clang-formatted".
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" lineas "${salida}")
set(faltas)
foreach(linea IN LISTS lineas)
    string(REGEX REPLACE ":[0-9]+: error: .*" "" lugar "${linea}")
    list(APPEND faltas "${lugar}")
endforeach()
list(LENGTH faltas malos)
if(malos EQUAL 0)
    # Not a layout difference: clang-format itself failed.
    message(FATAL_ERROR "${CLANG_FORMAT} failed (${estado}):\n${salida}")
endif()
list(JOIN faltas "\n  " lista)
message(FATAL_ERROR "${malos} of ${cuantos} files differ from .clang-format "
                    "(clang-format -i FILE mends each):\n  ${lista}")
