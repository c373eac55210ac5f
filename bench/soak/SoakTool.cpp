// SPDX-License-Identifier: MIT
// soak_tool: the station's own code for what the soak script must not imitate.
//   soak_tool seal STATION_FOLDER
//       The plain configuration in STATION_FOLDER/etc/config.dat becomes the encrypted one the
//       station keeps, with the default accounts written into it, through the configuration
//       store itself.
//   soak_tool search FOLDER CAMERA_NUM [FOLDER CAMERA_NUM ...]
//       The playback window's search over each camera's video folder, all times: one line per
//       recording found, "<camera num> <path>".
#include "AppConfigNS.h"
#include "AppPaths.h"
#include "CameraDAO.h"
#include "RecordingSearch.h"
#include "StationContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

namespace
{

int seal(const QString &folder)
{
    AppPaths::setProgramFolder(folder);
    AppConfigNS::RecordHooks hooks;
    CameraDAO::addStoreHooks(hooks);
    AppConfigNS::setRecordHooks(std::move(hooks));
    const bool ok = AppConfigNS::initialize() && AppConfigNS::exportConfig(QString(), true) &&
                    AppConfigNS::isEncryptedFile(QString());
    AppConfigNS::terminate();
    if (!ok)
        std::fprintf(stderr, "soak_tool: cannot seal the configuration in %s\n",
                     qPrintable(folder));
    return ok ? 0 : 1;
}

int search(const QStringList &pairs)
{
    const QDateTime from(QDate(1980, 1, 1), QTime(0, 0));
    const QDateTime until(QDate(2200, 1, 1), QTime(0, 0));
    QTextStream out(stdout);
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        const auto num = qint16(pairs[i + 1].toShort());
        for (const RecordingRow &row :
             RecordingSearch::searchVideos(pairs[i], num, from, until, {}, false))
            out << row.cameraNum << ' ' << row.path << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StationContext station; // the station's state for this run
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("seal"))
        return seal(args[1]);
    if (args.size() >= 3 && args.size() % 2 == 1 && args[0] == QLatin1String("search"))
        return search(args.mid(1));
    std::fprintf(stderr, "usage: soak_tool seal STATION_FOLDER\n"
                         "       soak_tool search FOLDER CAMERA_NUM [FOLDER CAMERA_NUM ...]\n");
    return 2;
}
