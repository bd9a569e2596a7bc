# The recorded route replayed by the simulated location.
qt_add_resources(tikora_plataforma "plataforma_ruta"
    PREFIX "/plataforma"
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/plataforma
    FILES ${CMAKE_CURRENT_SOURCE_DIR}/plataforma/ruta.nmea)
