#pragma once

// What crosses between the program and the network module (QtNetwork, loaded on the first
// request). Plain C++ only, no meta-objects: the program never links QtNetwork.

#include "red/resultado.h"

#include <QCoroTask>
#include <QUrl>
#include <QtGlobal>

// The requests as Servicio makes them, except that an answer's text is left undecoded (the
// program decodes it). Requests still in flight when it is destroyed end as transport failures.
class Red {
public:
    virtual ~Red() = default;

    virtual QCoro::Task<Resultado> post(QUrl url, Campos campos, Limite limite, qsizetype tope) = 0;
    virtual QCoro::Task<Resultado> get(QUrl url, Limite limite, qsizetype tope) = 0;
    virtual QCoro::Task<Resultado> multipart(QUrl url, Campos campos, QString ruta_archivo,
                                             Limite limite, Limite inactividad, qsizetype tope) = 0;
};

// Changes whenever anything above changes.
constexpr int version_red = 3;

// The module's entry points; the program resolves them by name and never links them.
extern "C" {
Q_DECL_EXPORT int tikora_red_version();
Q_DECL_EXPORT Red *tikora_crear_red();
}
