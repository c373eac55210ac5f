// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The station's fixed places. The program folder (the folder of the executable) holds the
// program, the control plugin, the skin and the language file; the data root holds what the
// station writes (etc/ with the configuration, the recordings, the access log). A copy run from
// a folder it may write to keeps its data there; an installed station whose program folder it
// cannot write to keeps it in the user's data folder (XDG_DATA_HOME/varnex). Tests point the
// program folder at a scratch folder so they never write beside the real program.
namespace AppPaths
{

// An empty folder means the executable's folder.
void setProgramFolder(const QString &folder);

QString programFolder();
// The program folder when the station can create files in it, else the user's data folder.
QString dataRoot();
QString dataFolder();    // data root + "/etc"
QString configFile();    // data folder + "/config.dat"
QString langFile();      // program folder + "/etc/lang_str.ini"
QString storeKeyFile();  // data folder + "/store.key": the per-installation configuration key
QString stationLockFile(); // data folder + "/varnex.lock": held by the running station
QString accessLogFile();   // data root + "/access.log"
QString imageFolder();     // program folder + "/image": the skin's pictures
QString tempFolder();    // the user's temporary folder
QString desktopFolder(); // the user's desktop folder

} // namespace AppPaths
