# The Windows installer, included from packaging/CMakeLists.txt on Windows only. Written from Qt's
# and CMake's documentation and not yet run on a Windows machine (README, "Installing").
#
# cmake --preset release -DCMAKE_PREFIX_PATH=...   then   cmake --build --preset release
# cpack --config build/release/CPackConfig.cmake -B dist    (WiX Toolset 3 on the PATH)

if(CMAKE_VERSION VERSION_LESS 3.29)
    message(WARNING "The Windows installer needs CMake 3.29 or newer (CPACK_WIX_INSTALL_SCOPE)")
endif()

# The icon and version resource of tikora.exe ("Setting the Application Icon on Windows" in Qt's
# documentation): the .ico holds every size the icon is drawn at.
set(tikora_ico ${PROJECT_SOURCE_DIR}/assets/icono/tikora.ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tikora.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tikora.rc @ONLY)
target_sources(tikora PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tikora.rc)

# QCoro and QtKeychain beside tikora.exe, and the compiler's run-time libraries.
install(IMPORTED_RUNTIME_ARTIFACTS QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tikora)
set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT tikora)
include(InstallRequiredSystemLibraries)

# Qt's libraries and plugins, by windeployqt on the installed files. Both modules are named:
# tikora.exe itself does not link Qt Multimedia, Qt Positioning or Qt Network.
get_target_property(tikora_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(tikora_qt_bin ${tikora_qmake} DIRECTORY)
find_program(TIKORA_WINDEPLOYQT windeployqt HINTS ${tikora_qt_bin} REQUIRED)
install(CODE "
    set(destino \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    execute_process(
        COMMAND \"${TIKORA_WINDEPLOYQT}\" --release --no-translations --no-compiler-runtime
                --dir \"\${destino}\"
                \"\${destino}/tikora.exe\"
                \"\${destino}/$<TARGET_FILE_NAME:tikora_dispositivos>\"
                \"\${destino}/$<TARGET_FILE_NAME:tikora_red>\"
        RESULT_VARIABLE resultado)
    if(NOT resultado EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${resultado}\")
    endif()
" COMPONENT tikora)

# The licence of the fonts the program embeds, beside it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME LICENSE-Roboto.txt COMPONENT tikora)

# One MSI for the client, installed for the current user (no administrator) with a Start-menu
# shortcut "Tikora Desktop". The stand-in service is not part of it.
set(CPACK_GENERATOR WIX)
set(CPACK_PACKAGE_NAME "Tikora Desktop")
set(CPACK_PACKAGE_VENDOR "Tikora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tikora Desktop")
set(CPACK_PACKAGE_EXECUTABLES tikora "Tikora Desktop")
set(CPACK_COMPONENTS_ALL tikora)
set(CPACK_WIX_INSTALL_SCOPE perUser)
set(CPACK_WIX_PRODUCT_ICON ${tikora_ico})
# Fixed, so that a newer installer replaces an older one.
set(CPACK_WIX_UPGRADE_GUID "8E0B5C0A-4F7B-4D2E-9C61-3A9E2B7D51F4")
include(CPack)
