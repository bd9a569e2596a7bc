#pragma once

#include "base/intento.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <span>
#include <utility>

// The profile answer's keys, in the order they are taken over.
inline const std::array<QString, 11> claves_perfil = {
    QStringLiteral("imagen"),  QStringLiteral("nombre"),   QStringLiteral("idtikora"),
    QStringLiteral("puesto"),  QStringLiteral("correo"),   QStringLiteral("telmovil"),
    QStringLiteral("telfijo"), QStringLiteral("pais"),     QStringLiteral("estado"),
    QStringLiteral("ciudad"),  QStringLiteral("direccion")};

// The keys, each with the field it fills, in the order they are taken over.
using CamposPerfil = std::span<const std::pair<QString, QString *>>;

// Takes the texts in order; at the first key that is missing or not a string it stops (the keys
// before it stay taken) and fails with its text.
Intento<> tomar_perfil(const QJsonObject &objeto, CamposPerfil campos);
