// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The station's fixed places. Everything hangs off the program folder (the folder of the
// executable); tests point it at a scratch folder so they never write beside the real program.
namespace AppPaths
{

// An empty folder means the executable's folder.
void setProgramFolder(const QString &folder);

QString programFolder();
QString dataFolder();    // program folder + "/etc"
QString configFile();    // data folder + "/config.dat"
QString langFile();      // data folder + "/lang_str.ini"
QString storeKeyFile();  // data folder + "/store.key": the per-installation configuration key
QString stationLockFile(); // data folder + "/varnex.lock": held by the running station
QString accessLogFile(); // program folder + "/access.log"
QString imageFolder();   // program folder + "/image": the skin's pictures
QString tempFolder();    // the user's temporary folder
QString desktopFolder(); // the user's desktop folder

} // namespace AppPaths
