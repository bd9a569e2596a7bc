#pragma once

#include <QCoroTask>
#include <QString>

class Preferencias;

// What the sign-in and the branch selection store of the branch the user clocks in at: its clock
// type, its id and its name, in this order, each write waiting for the one before.
QCoro::Task<> guardar_sucursal(Preferencias &preferencias, QString tipo_checador, QString sucursal,
                               QString nsucursal);
