// SPDX-License-Identifier: MIT
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace
{
// The program folder set by setProgramFolder, empty until set. It is a function-local static, so
// it is built on first use.
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

// The last data root worked out, together with the program folder it was worked out for, so that
// dataRoot probes the disk again only when the program folder changes.
struct DataRootCache {
    QString programFolder;
    QString dataRoot;
};

DataRootCache &dataRootCache()
{
    static DataRootCache cache;
    return cache;
}

// Asking for write permission is not enough (root passes it on a read-only mount): the folder
// counts as writable when a file can really be created in it.
bool canCreateFilesIn(const QString &folder)
{
    // A missing folder, or a path that is a plain file, counts as not writable without any probe.
    if (!QFileInfo(folder).isDir())
        return false;
    // QTemporaryFile fills in the XXXXXX with a unique name and removes the probe file when it
    // goes out of scope, so nothing is left in the folder.
    QTemporaryFile probe(folder + QStringLiteral("/.varnex-write-probe-XXXXXX"));
    return probe.open();
}
} // namespace

namespace AppPaths
{

void setProgramFolder(const QString &folder)
{
    // cleanPath normalises the folder (e.g. "/tmp/a/../b/" becomes "/tmp/b"), so dataRoot's cache
    // comparison sees one spelling of it.
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

QString dataRoot()
{
    const QString program = programFolder();
    DataRootCache &cache = dataRootCache();
    // An empty cached root also forces the probe, which covers the first call.
    if (cache.programFolder != program || cache.dataRoot.isEmpty()) {
        cache.programFolder = program;
        cache.dataRoot =
            canCreateFilesIn(program)
                ? program
                : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/varnex");
        // Created here so that every path built on the data root (etc, video, snapshot,
        // access.log) has its parent folder; a failure to create it is not reported.
        QDir().mkpath(cache.dataRoot);
    }
    return cache.dataRoot;
}

QString dataFolder()
{
    return dataRoot() + QStringLiteral("/etc");
}
QString configFile()
{
    return dataFolder() + QStringLiteral("/config.dat");
}
QString langFile()
{
    // Files shipped with the program are read from the program folder even when the data root has
    // moved to the user's data folder.
    return programFolder() + QStringLiteral("/etc/lang_str.ini");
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
    return dataRoot() + QStringLiteral("/access.log");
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
