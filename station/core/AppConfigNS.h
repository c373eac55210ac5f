// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfig.h"

#include <QString>

#include <functional>

class IniFile;

// The configuration store: the one AppConfig, the configuration file (encrypted at rest, plain
// INI on export and import) and the hold on it. GUI thread only. Every operation reports success
// as a boolean; an empty file name means the configuration file.
namespace AppConfigNS
{

// What the camera registry and the layouts plug into the store. Each is optional.
struct RecordHooks {
    // Reads the camera records from a loaded document. initialLoad is true for the load during
    // initialisation, which creates the cameras and also reads their schedules; later loads (an
    // import) reload the camera records only.
    std::function<bool(const IniFile &document, bool initialLoad)> loadCameras;
    // Writes every camera section, schedules included, during a full save.
    std::function<bool(IniFile &document)> saveCameras;
    // Creates and registers the viewer layout and the default panel layout.
    std::function<void(qint16 viewerLayoutType, const QString &panelLayoutType)> createLayouts;
};
void setRecordHooks(RecordHooks hooks);

// Why a start-up was refused; the station must then tell the operator and end.
enum class StartRefusal {
    None,
    // Another station holds the station lock of this data folder (it may be saving).
    StationRunning,
    // The configuration file exists but cannot be read or decrypted: its key file is missing,
    // foreign or damaged, or the file itself is damaged. Nothing was created or changed.
    ConfigUnreadable,
};

// One-time start-up of the store: data folder, station lock, hold, language file, store key, the
// load of the configuration file, the layouts. False when the start was refused (see
// startRefusal(): the station must end) or when the configuration file could not be loaded (the
// caller then shows message 6 and the station goes on with the defaults).
bool initialize();
bool isInitialized();
// What refused the last initialize(); None when it went on.
StartRefusal startRefusal();
// Releases the hold for good and forgets the store's state (the main window closing; tests).
void terminate();

AppConfig &appConfig();

bool importConfig(const QString &fileName);
bool exportConfig(const QString &fileName, bool encrypt);
bool loadConfig(const QString &fileName);
bool saveConfig(const QString &fileName);
bool loadEncryptedConfig(const QString &fileName);
bool saveEncryptedConfig(const QString &fileName);
// True when the file counts as encrypted: its text does not start, after blanks, with "[App]".
// False for a plain file or one that cannot be read.
bool isEncryptedFile(const QString &fileName);
// Overwrites every byte of the file with "." and deletes it; a missing file counts as done.
bool wipeFile(const QString &fileName);

bool lockConfigFile();
void unlockConfigFile();
bool isConfigFileHeld();

// A viewer layout other than 1, 4, 6, 9 or 13 becomes 16, then the layouts are created.
void createLayouts();

// The [App] section. Reading fails when a 16-bit or 32-bit value is out of range; the keys read
// before it keep their new values.
bool readAppSection(const IniFile &document, AppConfig &config);
void writeAppSection(const AppConfig &config, IniFile &document);

// True when the file holds a configuration this station cannot read: it exists and is not blank,
// yet it cannot be read, or it is encrypted and does not decrypt under the store key. A missing
// or blank file holds nothing yet and is not unreadable. Record readers must then not fall back
// to defaults (the default accounts above all).
bool isUnreadable(const QString &fileName);

// Seams for the record readers and writers (cameras, schedules, users).
// Loads the whole file, decrypting it in memory when it counts as encrypted. False when the
// file is missing, unreadable or cannot be decrypted; document is then empty.
bool readDocument(const QString &fileName, IniFile &document);
// Changes some records of the file in place. Aimed at the configuration file while the hold is
// taken it writes nothing (the settings reach the file with the next full save) and reports
// success. An encrypted file stays encrypted; a file that cannot be decrypted is not touched.
bool writeRecords(const QString &fileName, const std::function<void(IniFile &)> &write);

} // namespace AppConfigNS
