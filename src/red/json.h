#pragma once

#include "base/intento.h"

#include <QJsonValue>
#include <QString>

// One JSON text as the service's answers are read: a single value of any kind (also a lone
// string or number), with nothing but white space around it. Qt's reader lets through what the
// JSON grammar refuses (an unknown escape such as "\q" read as "q", a raw line break or other
// control character inside a string, numbers such as "1." or ".5"), so the text is checked
// against the grammar first. A refusal carries Qt's text for the fault.
Intento<QJsonValue> leer_json(const QString &texto);
