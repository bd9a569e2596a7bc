# Run at install time (install(SCRIPT)): copies beside the program every DLL that tikora.exe, its
# modules and the Qt plugins load, found in TIKORA_CARPETAS_DLL, as windeployqt would. CMake
# reads PE imports lower-cased and then misses "Qt6Core.dll" on a case-sensitive file system, so
# names are matched here regardless of case; what is found nowhere is the system's own.
#   TIKORA_DESTINO        the installed bin folder
#   TIKORA_BINARIOS       the installed program and modules, relative to it
#   TIKORA_CARPETAS_DLL   where the DLLs are looked for
#   TIKORA_OBJDUMP        MinGW's objdump (cross builds only)
if(TIKORA_OBJDUMP)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${TIKORA_OBJDUMP}")
endif()

set(disponibles)
foreach(carpeta IN LISTS TIKORA_CARPETAS_DLL)
    file(GLOB dlls "${carpeta}/*.dll")
    list(APPEND disponibles ${dlls})
endforeach()

set(pendientes)
foreach(binario IN LISTS TIKORA_BINARIOS)
    if(EXISTS "${TIKORA_DESTINO}/${binario}")
        list(APPEND pendientes "${TIKORA_DESTINO}/${binario}")
    endif()
endforeach()
set(copiadas)
while(pendientes)
    file(GET_RUNTIME_DEPENDENCIES
        LIBRARIES ${pendientes}
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
        RESOLVED_DEPENDENCIES_VAR resueltas
        UNRESOLVED_DEPENDENCIES_VAR nombres)
    foreach(ruta IN LISTS resueltas)
        get_filename_component(nombre "${ruta}" NAME)
        list(APPEND nombres "${nombre}")
    endforeach()
    set(pendientes)
    foreach(nombre IN LISTS nombres)
        string(TOLOWER "${nombre}" buscado)
        foreach(dll IN LISTS disponibles)
            get_filename_component(propio "${dll}" NAME)
            string(TOLOWER "${propio}" propio_min)
            list(FIND copiadas "${buscado}" ya)
            if(propio_min STREQUAL buscado AND ya EQUAL -1)
                list(APPEND copiadas "${buscado}")
                file(INSTALL "${dll}" DESTINATION "${TIKORA_DESTINO}")
                list(APPEND pendientes "${TIKORA_DESTINO}/${propio}")
            endif()
        endforeach()
    endforeach()
endwhile()
