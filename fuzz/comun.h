#pragma once

// What every fuzz target shares: the input as the text the program decodes, Qt quiet but for a
// fatal message, and a check that aborts (a finding) when a property of a parser fails.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef TIKORA_FUZZ_GUI
#include <QGuiApplication>
#endif

namespace fuzz {

inline QByteArray bytes(const uint8_t *datos, size_t largo)
{
    return QByteArray(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
}

inline QString texto(const uint8_t *datos, size_t largo)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
}

// The first line (without its "\n") and the rest: a header such as a content type, then a body.
inline std::pair<QByteArray, QByteArray> linea_y_resto(const QByteArray &entrada)
{
    const qsizetype salto = entrada.indexOf('\n');
    if (salto < 0)
        return {entrada, {}};
    return {entrada.left(salto), entrada.mid(salto + 1)};
}

// Not assert(): it must hold in every build type.
#define TIKORA_EXIGIR(condicion)                                                                   \
    do {                                                                                           \
        if (!(condicion)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condicion);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Millions of inputs: warnings would only slow the run down. A fatal message still ends it.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &texto) {
        if (tipo == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(texto));
            std::abort();
        }
    });
#ifdef TIKORA_FUZZ_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nombre[] = "fuzz";
    static char *argv[] = {nombre, nullptr};
    // Never destroyed: taken down at exit it leaves fontconfig's state unreachable, a leak
    // report that is not ours.
    static QGuiApplication *aplicacion = new QGuiApplication(argc, argv);
    Q_UNUSED(aplicacion);
#endif
    return 0;
}
