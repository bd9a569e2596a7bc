# The Windows side of packaging/CMakeLists.txt: the executable's resources, the deployment that
# windeployqt would do (Qt 6.4 builds windeployqt only on a Windows host, so a cross build could not
# run it), and the MSI, made by `cmake --build <tree> --target instalador` (packaging/windows/msi.cmake).

# The icon and version resource of tikora.exe ("Setting the Application Icon on Windows" in Qt's
# documentation): the .ico holds every size the icon is drawn at.
set(tikora_ico ${PROJECT_SOURCE_DIR}/assets/icono/tikora.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tikora.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tikora.rc @ONLY)
target_sources(tikora PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tikora.rc)

# The Qt plugins the program loads, as windeployqt lays them out: a folder per kind beside
# tikora.exe, where Qt looks by default. The multimedia and position ones come with the devices
# module, tls with the network module.
get_target_property(tikora_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT tikora_qt_core)
    get_target_property(tikora_qt_core Qt6::Core LOCATION)
endif()
get_filename_component(tikora_qt_bin ${tikora_qt_core} DIRECTORY)
get_filename_component(tikora_qt_plugins ${tikora_qt_bin}/../plugins ABSOLUTE)
set(tikora_plugins
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll
    imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
    tls/qschannelbackend.dll tls/qcertonlybackend.dll
    multimedia/windowsmediaplugin.dll
    position/qtposition_positionpoll.dll)
foreach(plugin IN LISTS tikora_plugins)
    get_filename_component(carpeta ${plugin} DIRECTORY)
    if(EXISTS ${tikora_qt_plugins}/${plugin})
        install(FILES ${tikora_qt_plugins}/${plugin}
                DESTINATION ${CMAKE_INSTALL_BINDIR}/${carpeta} COMPONENT tikora)
    else()
        message(WARNING "Qt plugin ${plugin} not found in ${tikora_qt_plugins}: not installed")
    endif()
endforeach()

# Every DLL the program, its modules and those plugins load, found where the build found them:
# Qt's, and (with MinGW) the compiler's run-time. What is found nowhere is the system's own.
set(tikora_carpetas_dll ${tikora_qt_bin})
if(MINGW)
    foreach(dll IN ITEMS libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE ruta OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(ruta ${ruta} DIRECTORY)
        list(APPEND tikora_carpetas_dll ${ruta})
    endforeach()
    if(CMAKE_CROSSCOMPILING)
        find_program(TIKORA_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
    endif()
else()
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT tikora)
    include(InstallRequiredSystemLibraries)
endif()
install(CODE "
    set(TIKORA_DESTINO \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(TIKORA_BINARIOS tikora.exe $<TARGET_FILE_NAME:tikora_dispositivos>
        $<TARGET_FILE_NAME:tikora_red> ${tikora_plugins})
    set(TIKORA_CARPETAS_DLL \"${tikora_carpetas_dll}\")
    set(TIKORA_OBJDUMP \"${TIKORA_OBJDUMP}\")
" COMPONENT tikora)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/dependencias.cmake COMPONENT tikora)

# The licence of the fonts the program embeds, beside it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME LICENSE-Roboto.txt COMPONENT tikora)

# The MSI: the component "tikora" installed into a folder of the build tree, described in WiX and
# made by wixl (Debian's wixl, from msitools) into dist/ of the build tree.
find_program(TIKORA_WIXL wixl)
if(TIKORA_WIXL)
    add_custom_target(instalador
        COMMAND ${CMAKE_COMMAND}
                -D ARBOL=${PROJECT_BINARY_DIR}
                -D VERSION=${PROJECT_VERSION}
                -D WIXL=${TIKORA_WIXL}
                -D FUENTE=${CMAKE_CURRENT_LIST_DIR}/tikora.wxs
                -D ICONO=${tikora_ico}
                -D SALIDA=${PROJECT_BINARY_DIR}/dist/tikora-${PROJECT_VERSION}-x64.msi
                -P ${CMAKE_CURRENT_LIST_DIR}/msi.cmake
        DEPENDS tikora tikora_dispositivos tikora_red
        COMMENT "MSI installer"
        VERBATIM)
endif()
