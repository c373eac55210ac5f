// SPDX-License-Identifier: MIT
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace
{
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

namespace AppPaths
{

void setProgramFolder(const QString &folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

QString dataFolder()
{
    return programFolder() + QStringLiteral("/etc");
}
QString configFile()
{
    return dataFolder() + QStringLiteral("/config.dat");
}
QString langFile()
{
    return dataFolder() + QStringLiteral("/lang_str.ini");
}
QString storeKeyFile()
{
    return dataFolder() + QStringLiteral("/store.key");
}
QString stationLockFile()
{
    return dataFolder() + QStringLiteral("/varnex.lock");
}
QString accessLogFile()
{
    return programFolder() + QStringLiteral("/access.log");
}

QString imageFolder()
{
    return programFolder() + QStringLiteral("/image");
}

QString tempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace AppPaths
