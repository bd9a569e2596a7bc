#include "base/version.h"

#include <QCoreApplication>

QString version_tikora()
{
    return QStringLiteral(TIKORA_VERSION);
}

namespace {

void poner_version()
{
    QCoreApplication::setApplicationVersion(version_tikora());
}

}  // namespace

// Runs inside QCoreApplication's constructor, so no main has to remember it.
Q_COREAPP_STARTUP_FUNCTION(poner_version)
