# The layering check on small trees made here: cmake -DCOMPROBAR=<comprobar.cmake> -DDIR=<scratch>
# -P prueba.cmake. A kept tree passes; each fault of a broken one is named with its file and line.
cmake_minimum_required(VERSION 3.25)

set(niveles "a|b,c|d")

# arbol(NOMBRE README file text file text ...): a tree under DIR/NOMBRE.
function(arbol nombre readme)
    file(REMOVE_RECURSE ${DIR}/${nombre})
    file(WRITE ${DIR}/${nombre}/README.md "${readme}")
    set(pares ${ARGN})
    while(pares)
        list(POP_FRONT pares archivo texto)
        file(WRITE ${DIR}/${nombre}/src/${archivo} "${texto}")
    endwhile()
endfunction()

# comprobar(NOMBRE RESULT OUTPUT): the check's exit code and its messages.
function(comprobar nombre codigo salida)
    execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${DIR}/${nombre} -DNIVELES=${niveles}
                            -P ${COMPROBAR}
                    RESULT_VARIABLE c OUTPUT_VARIABLE o ERROR_VARIABLE e)
    set(${codigo} ${c} PARENT_SCOPE)
    set(${salida} "${o}${e}" PARENT_SCOPE)
endfunction()

set(tabla "| path | library |\n|---|---|\n| `src/a/` | x |\n| `src/b/` | x |\n| `src/c/` | x |\n| `src/d/` | x |\n")
set(abajo "#pragma once\n#include \"a/a.h\"\n")

arbol(bien "${tabla}"
    a/a.h "#pragma once\n#include <QString>\n#include \"a/otra.h\"\n"
    a/otra.h "#pragma once\n"
    b/b.cpp "#include \"b/b.h\"\n#include \"a/a.h\"\n#include \"b.moc\"\n"
    b/b.h "${abajo}"
    c/c.h "${abajo}"
    d/d.cpp "#include \"b/b.h\"\n#include \"c/c.h\"\n#include \"a/a.h\"\n")
comprobar(bien codigo salida)
if(NOT codigo EQUAL 0)
    message(FATAL_ERROR "a kept tree failed the check:\n${salida}")
endif()

arbol(mal "| `src/a/` | x |\n| `src/c/` | x |\n| `src/b/` | x |\n| `src/d/` | x |\n"
    a/a.h "#pragma once\n// a comment\n\n  #  include \"d/d.h\"\n"
    b/b.cpp "#include \"b/b.h\"\n#include \"a/a.h\"\n\n#include \"c/c.h\"\n"
    b/b.h "${abajo}"
    c/c.h "${abajo}#include \"nada/x.h\"\n"
    d/d.cpp "#include \"a/a.h\"\n"
    e/e.cpp "#include \"a/a.h\"\n")
comprobar(mal codigo salida)
if(codigo EQUAL 0)
    message(FATAL_ERROR "a broken tree passed the check:\n${salida}")
endif()
foreach(esperado
        "src/e/: a folder in no level of src/CMakeLists.txt"
        "src/a/a.h:4: includes \"d/d.h\": d is a higher layer than a"
        "src/b/b.cpp:4: includes \"c/c.h\": c is a sibling of b, of the same level"
        "src/c/c.h:3: includes \"nada/x.h\": nada is not a folder of src/"
        "README.md: the table \"Layout of the tree\" lists a c b d, not the layer order of src/CMakeLists.txt: a b c d"
        "5 layering fault(s) in 6 files of src/")
    string(FIND "${salida}" "${esperado}" donde)
    if(donde EQUAL -1)
        message(FATAL_ERROR "the check did not say\n  ${esperado}\nbut:\n${salida}")
    endif()
endforeach()
message(STATUS "the check passes a kept tree and names each fault of a broken one")
