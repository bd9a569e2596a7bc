# cmake -P msi.cmake: the MSI of a Windows build tree. Installs the component "tikora" into a
# folder of its own, lists its files as WiX components (wixl-heat) and builds the package (wixl).
#   ARBOL    the build tree          VERSION  the program's version
#   WIXL     wixl                    FUENTE   tikora.wxs
#   ICONO    the program's .ico      SALIDA   the .msi to write
get_filename_component(carpeta_wixl "${WIXL}" DIRECTORY)
find_program(WIXL_HEAT wixl-heat HINTS "${carpeta_wixl}" REQUIRED)
set(trabajo "${ARBOL}/instalador")
file(REMOVE_RECURSE "${trabajo}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${ARBOL}" --prefix "${trabajo}/raiz"
            --component tikora --strip
    RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "install into ${trabajo}/raiz failed")
endif()

# Every file, relative to the installed bin folder, in a stable order.
file(GLOB_RECURSE archivos RELATIVE "${trabajo}/raiz" "${trabajo}/raiz/bin/*")
list(SORT archivos)
list(JOIN archivos "\n" lista)
file(WRITE "${trabajo}/archivos.txt" "${lista}\n")
execute_process(
    COMMAND "${WIXL_HEAT}" --prefix bin/ --directory-ref INSTALLDIR --component-group Archivos
            --var var.Raiz --win64
    INPUT_FILE "${trabajo}/archivos.txt"
    OUTPUT_FILE "${trabajo}/archivos.wxs"
    RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "wixl-heat failed")
endif()

# wixl finds the files it packs only by paths relative to where it runs.
get_filename_component(destino "${SALIDA}" DIRECTORY)
file(MAKE_DIRECTORY "${destino}")
file(COPY "${ICONO}" DESTINATION "${trabajo}")
get_filename_component(icono "${ICONO}" NAME)
execute_process(
    COMMAND "${WIXL}" --arch x64 -D Version=${VERSION} -D Icono=${icono} -D Win64=yes
            -D Raiz=raiz/bin -o "${SALIDA}" "${FUENTE}" archivos.wxs
    WORKING_DIRECTORY "${trabajo}"
    RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "wixl failed")
endif()
message(STATUS "MSI: ${SALIDA}")
