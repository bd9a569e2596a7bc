// Apart from the requests: the answer decoding depends on Qt Core alone.
#include "red/servicio.h"

#include <QStringDecoder>

QString Servicio::decodificar(const QByteArray &cuerpo, const QString &tipo_contenido, bool *valido)
{
    // Only the converters built into Qt: the Windows build has no ICU, and both must decode alike.
    QStringConverter::Encoding codificacion = QStringConverter::Latin1;
    const auto parametros = QStringView(tipo_contenido).split(u';');
    for (qsizetype i = 1; i < parametros.size(); ++i) {
        const QStringView parametro = parametros[i].trimmed();
        const qsizetype igual = parametro.indexOf(u'=');
        if (igual < 0
            || parametro.left(igual).trimmed().compare(u"charset", Qt::CaseInsensitive) != 0)
            continue;
        QStringView nombre = parametro.mid(igual + 1).trimmed();
        if (nombre.size() >= 2 && nombre.startsWith(u'"') && nombre.endsWith(u'"'))
            nombre = nombre.mid(1, nombre.size() - 2);
        const auto conocida = QStringConverter::encodingForName(nombre.toLatin1().constData());
        if (conocida && *conocida != QStringConverter::System)
            codificacion = *conocida;
        break;
    }

    QStringDecoder decodificador(codificacion, QStringConverter::Flag::Stateless);
    QString texto = decodificador.decode(cuerpo);
    if (valido) {
        // Qt's UTF-16/32 decoders pad a cut-off last unit without reporting it.
        qsizetype unidad = 1;
        switch (codificacion) {
        case QStringConverter::Utf16:
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE: unidad = 2; break;
        case QStringConverter::Utf32:
        case QStringConverter::Utf32LE:
        case QStringConverter::Utf32BE: unidad = 4; break;
        default: break;
        }
        *valido = !decodificador.hasError() && cuerpo.size() % unidad == 0;
    }
    return texto;
}
