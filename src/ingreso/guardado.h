#pragma once

#include <QString>

class Preferencias;

// What the sign-in and the branch selection store of the branch the user clocks in at: its clock
// type, its id and its name, in one rewrite of the file.
void guardar_sucursal(Preferencias &preferencias, QString tipo_checador, QString sucursal,
                      QString nsucursal);
// Removes the three, so that a user who has yet to pick a branch is not forwarded with another's.
void olvidar_sucursal(Preferencias &preferencias);
