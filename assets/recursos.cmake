# Packaged pictures and fonts, reachable as ":/assets/..." (included from src/CMakeLists.txt).
set(tikora_assets
    assets/logo.png
    assets/login.png
    assets/login@2x.png
    assets/btnentrada.png
    assets/btnentrada@2x.png
    assets/btnsalida.png
    assets/btnsalida@2x.png
    assets/foto-perfil.png
    assets/foto-perfil@2x.png)
# The program's icon at every size it is drawn at (tikora_tamanos_icono); the same files go to
# the desktop's icon theme.
foreach(lado IN LISTS tikora_tamanos_icono)
    list(APPEND tikora_assets assets/icono/tikora-${lado}.png)
endforeach()
list(TRANSFORM tikora_assets PREPEND ${PROJECT_SOURCE_DIR}/)
# On a static library this makes an object library that CMake links into every executable using
# tikora_shell, so the resource is always there.
qt_add_resources(tikora_shell "assets" PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${tikora_assets})
# Stored uncompressed: the fonts are registered from the resource's own bytes, without a copy,
# and the pictures ready to draw are read straight from them.
set(tikora_sin_comprimir
    assets/fonts/Roboto-Regular.ttf
    assets/fonts/Roboto-Medium.ttf
    assets/login.argb32
    assets/logo.argb32
    assets/btnentrada.argb32
    assets/btnsalida.argb32)
list(TRANSFORM tikora_sin_comprimir PREPEND ${PROJECT_SOURCE_DIR}/)
qt_add_resources(tikora_shell "sin_comprimir" PREFIX "/" BASE ${PROJECT_SOURCE_DIR}
    OPTIONS --no-compress FILES ${tikora_sin_comprimir})

# The pictures are drawn by our own program and committed. To draw them again:
#   cmake --build <build folder> --target dibujar_assets
add_executable(generar_assets EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tools/generar_assets.cpp)
target_link_libraries(generar_assets PRIVATE Qt6::Gui)
add_custom_target(dibujar_assets
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:generar_assets> ${PROJECT_SOURCE_DIR}/assets
    DEPENDS generar_assets
    COMMENT "Drawing the packaged pictures into assets/"
    VERBATIM)
