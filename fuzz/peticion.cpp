// The stand-in's request reader on what one client sends: the header up to its empty line, then
// a body by its Content-Length or in chunks, read into a form as the service would. The
// connection's own part (the socket, time limits, refusals) is not in it.
#include "comun.h"

#include "cabecera.h"
#include "formularios.h"

namespace {

// The service's default limits.
constexpr int max_lineas = 100;
constexpr qint64 max_cuerpo = 10 * 1024 * 1024;
constexpr qsizetype max_linea_trozo = 1024;

// The chunked body at the start of `b`; none when it is broken or cut short.
std::optional<QByteArray> trozos(const QByteArray &b)
{
    QByteArray cuerpo;
    qsizetype i = 0;
    for (;;) {
        const qsizetype nl = b.indexOf('\n', i);
        if (nl <= i || nl - i > max_linea_trozo + 1 || b[nl - 1] != '\r')
            return std::nullopt;
        const std::optional<qint64> n = servicio::tamano_de_trozo(b.mid(i, nl - 1 - i));
        if (!n || cuerpo.size() + *n > max_cuerpo)
            return std::nullopt;
        i = nl + 1;
        if (*n == 0)
            return cuerpo;  // trailer fields are not read here
        if (b.size() - i < *n + 2 || b.mid(i + *n, 2) != "\r\n")
            return std::nullopt;
        cuerpo += b.mid(i, *n);
        i += *n + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t largo)
{
    const QByteArray entrada = fuzz::bytes(datos, largo);
    qsizetype desde = 0;
    const qsizetype fin = servicio::fin_de_cabecera(entrada, desde);
    if (fin < 0) {
        TIKORA_EXIGIR(desde <= entrada.size());
        return 0;
    }
    TIKORA_EXIGIR(fin <= entrada.size() && entrada[fin - 1] == '\n');
    const servicio::Cabecera cabecera =
        servicio::analizar_cabecera(entrada.left(fin), max_lineas, max_cuerpo);
    if (cabecera.rechazo != 0) {
        TIKORA_EXIGIR(!cabecera.motivo.isEmpty());
        return 0;
    }
    TIKORA_EXIGIR(!(cabecera.trozos && cabecera.largo));
    TIKORA_EXIGIR(cabecera.largo.value_or(0) <= max_cuerpo);

    const QByteArray resto = entrada.mid(fin);
    std::optional<QByteArray> cuerpo;
    if (cabecera.trozos)
        cuerpo = trozos(resto);
    else if (resto.size() >= cabecera.largo.value_or(0))
        cuerpo = resto.left(cabecera.largo.value_or(0));
    if (cuerpo)
        servicio::leer_formulario(*cuerpo, cabecera.tipo_contenido);
    return 0;
}
