// Loads the devices module as the program does and writes "cargado", or the console line of the
// failure. prueba_modulos_instalados runs it from the build tree and from copies of an
// installation.
#include "base/consola.h"
#include "plataforma/carga_dispositivos.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    if (modulo_dispositivos())
        consola(QStringLiteral("cargado"));
    return 0;
}
