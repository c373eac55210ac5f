// SPDX-License-Identifier: MIT
#include "AppConfigNS.h"

#include "AppPaths.h"
#include "AtomicFileWriter.h"
#include "ConfigCipher.h"
#include "ConfigHold.h"
#include "CoreLog.h"
#include "IniFile.h"
#include "LangStrNS.h"
#include "StationContext.h"
#include "StationLock.h"
#include "UserDAO.h"
#include "UserNS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{

const QString kApp = QStringLiteral("App");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct StoreState : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::ConfigStore;
    bool initialized = false;
    std::unique_ptr<AppConfig> config;
    ConfigHold hold;
    StationLock stationLock;
    AppConfigNS::StartRefusal refusal = AppConfigNS::StartRefusal::None;
    SecretBuffer key;
    AppConfigNS::RecordHooks hooks;
};

StoreState &state()
{
    return StationContext::currentPart<StoreState>();
}

QString resolve(const QString &fileName)
{
    return fileName.isEmpty() ? AppPaths::configFile() : fileName;
}

bool isConfigFile(const QString &path)
{
    return QFileInfo(path).absoluteFilePath() ==
           QFileInfo(AppPaths::configFile()).absoluteFilePath();
}

bool readBytes(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool isPlainText(const QByteArray &text)
{
    qsizetype i = 0;
    if (text.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return text.mid(i, 5) == "[App]";
}

bool isBlank(const QByteArray &text)
{
    return text.trimmed().isEmpty();
}

// An encrypted configuration file was saved under the key there is: a new key would only make it
// unreadable for good. A missing, blank or plain file needs no old key.
bool mayCreateKey()
{
    QByteArray bytes;
    const QString file = AppPaths::configFile();
    if (!QFileInfo::exists(file))
        return true;
    return readBytes(file, bytes) && (isBlank(bytes) || isPlainText(bytes));
}

// The key is read (or made) at initialisation; this covers a store used before it.
const SecretBuffer *storeKey()
{
    StoreState &s = state();
    if (!s.key.empty())
        return &s.key;
    const QString keyFile = AppPaths::storeKeyFile();
    const bool ok = mayCreateKey() ? ConfigCipher::loadOrCreateKey(keyFile, s.key)
                                   : ConfigCipher::loadKey(keyFile, s.key);
    return ok ? &s.key : nullptr;
}

// Either form of a configuration text into a document; false when it cannot be decrypted.
bool documentFromBytes(const QByteArray &bytes, IniFile &document, bool *wasEncrypted = nullptr)
{
    const bool plain = isPlainText(bytes);
    if (wasEncrypted != nullptr)
        *wasEncrypted = !plain;
    if (plain)
        return document.loadData(bytes.constData(), std::size_t(bytes.size()));
    const SecretBuffer *key = storeKey();
    SecretBuffer text;
    if (key == nullptr || !ConfigCipher::decrypt(*key, bytes, text)) {
        document.loadData(nullptr, 0);
        return false;
    }
    return document.loadData(text.chars(), text.size());
}

bool loadFromDocument(const IniFile &document)
{
    StoreState &s = state();
    if (!AppConfigNS::readAppSection(document, AppConfigNS::appConfig()))
        return false;
    if (s.hooks.loadCameras && !s.hooks.loadCameras(document, !s.initialized))
        return false;
    return true;
}

// A full save: the settings, every camera and every user into the document.
bool fillDocument(IniFile &document)
{
    StoreState &s = state();
    AppConfigNS::writeAppSection(AppConfigNS::appConfig(), document);
    if (s.hooks.saveCameras && !s.hooks.saveCameras(document))
        return false;
    // Both accounts are written even when one was never looked up since the start: a full save
    // that left one out would drop its password from the encrypted file.
    UserNS::loadAll();
    for (const UserNS::UserPtr &user : UserNS::getUsers())
        UserDAO::save(*user, document);
    return true;
}

template <typename T> bool inRange(qint64 value)
{
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

} // namespace

namespace AppConfigNS
{

void setRecordHooks(RecordHooks hooks)
{
    state().hooks = std::move(hooks);
}

bool initialize()
{
    StoreState &s = state();
    if (s.initialized)
        return true;
    s.refusal = StartRefusal::None;
    appConfig();
    const QString dataFolder = AppPaths::dataFolder();
    if (!QFileInfo::exists(dataFolder) && !QDir().mkdir(dataFolder))
        qCWarning(lcCore) << "cannot create the data folder" << dataFolder;
    // Nothing is created or read before the lock is ours: another station may be saving.
    if (!s.stationLock.take(AppPaths::stationLockFile())) {
        s.refusal = StartRefusal::StationRunning;
        return false;
    }
    // A configuration that cannot be read must stay as it is: no new key, no default accounts
    // (admin/admin would log in), no save over it. The operator decides what to do with it.
    s.key.wipe();
    if (isUnreadable(QString())) {
        qCCritical(lcCore) << "configuration cannot be read:" << AppPaths::configFile();
        s.key.wipe();
        s.stationLock.release();
        s.refusal = StartRefusal::ConfigUnreadable;
        return false;
    }
    unlockConfigFile();
    lockConfigFile();
    LangStrNS::setLangFile(AppPaths::langFile());
    s.key.wipe();
    storeKey();
    bool loaded = true;
    if (QFileInfo::exists(AppPaths::configFile()))
        loaded = importConfig(QString());
    createLayouts();
    s.initialized = true;
    return loaded;
}

bool isInitialized()
{
    return state().initialized;
}

StartRefusal startRefusal()
{
    return state().refusal;
}

void terminate()
{
    StoreState &s = state();
    s.hold.release();
    s.stationLock.release();
    s.refusal = StartRefusal::None;
    s.key.wipe();
    s.config.reset();
    s.initialized = false;
}

AppConfig &appConfig()
{
    StoreState &s = state();
    if (!s.config)
        s.config = std::make_unique<AppConfig>();
    return *s.config;
}

bool importConfig(const QString &fileName)
{
    const QString path = resolve(fileName);
    unlockConfigFile();
    const bool result = isEncryptedFile(path) ? loadEncryptedConfig(path) : loadConfig(path);
    lockConfigFile();
    return result;
}

bool exportConfig(const QString &fileName, bool encrypt)
{
    if (fileName.isEmpty())
        encrypt = true;
    const QString path = resolve(fileName);
    unlockConfigFile();
    const bool result = encrypt ? saveEncryptedConfig(path) : saveConfig(path);
    lockConfigFile();
    return result;
}

bool loadConfig(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    unlockConfigFile();
    IniFile document;
    const bool result = document.loadFile(fileName) && loadFromDocument(document);
    lockConfigFile();
    return result;
}

bool saveConfig(const QString &fileName)
{
    if (fileName.isEmpty() || (isConfigFile(fileName) && isUnreadable(fileName)))
        return false;
    unlockConfigFile();
    // Sections and keys of the target that the save does not write stay as they are.
    IniFile document;
    bool result = !QFileInfo::exists(fileName) || document.loadFile(fileName);
    result = result && fillDocument(document);
    if (result) {
        // A plain file holds the camera passwords in the clear: for its owner's eyes only.
        const SecretBuffer text = document.toData();
        result = AtomicFileWriter::write(fileName, text.chars(), text.size(), kOwnerOnly);
    }
    lockConfigFile();
    return result;
}

bool loadEncryptedConfig(const QString &fileName)
{
    const QString path = resolve(fileName);
    if (!QFileInfo::exists(path))
        return loadConfig(path);
    unlockConfigFile();
    bool result = false;
    QByteArray bytes;
    if (readBytes(path, bytes)) {
        IniFile document;
        const SecretBuffer *key = storeKey();
        SecretBuffer text;
        if (key != nullptr && ConfigCipher::decrypt(*key, bytes, text)) {
            result = document.loadData(text.chars(), text.size()) && loadFromDocument(document);
        } else if (isBlank(bytes)) {
            result = true; // nothing saved yet: the defaults stay
        } else {
            // Corrupt or written under another key: nothing is loaded, and the caller says so
            // rather than going on as if the file had been read.
            qCWarning(lcCore) << "configuration not decrypted:" << path;
        }
    }
    lockConfigFile();
    return result;
}

bool saveEncryptedConfig(const QString &fileName)
{
    const QString path = resolve(fileName);
    // A configuration this station cannot read is the operator's to restore or move away; a
    // save over it would lose it for good.
    if (isConfigFile(path) && isUnreadable(path))
        return false;
    unlockConfigFile();
    bool result = false;
    const SecretBuffer *key = storeKey();
    IniFile document;
    if (key != nullptr && fillDocument(document)) {
        const SecretBuffer text = document.toData();
        const QByteArray sealed = ConfigCipher::encrypt(*key, text.chars(), text.size());
        result = !sealed.isEmpty() &&
                 AtomicFileWriter::write(path, sealed.constData(), std::size_t(sealed.size()));
    }
    lockConfigFile();
    return result;
}

bool isEncryptedFile(const QString &fileName)
{
    QByteArray bytes;
    if (!readBytes(resolve(fileName), bytes))
        return false;
    return !isPlainText(bytes);
}

bool wipeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray dots(64 * 1024, '.');
    for (qint64 left = file.size(); left > 0;) {
        const qint64 chunk = std::min<qint64>(left, dots.size());
        if (file.write(dots.constData(), chunk) != chunk)
            return false;
        left -= chunk;
    }
    file.flush();
    file.close();
    return file.remove();
}

bool lockConfigFile()
{
    return state().hold.take(AppPaths::configFile());
}

void unlockConfigFile()
{
    state().hold.release();
}

bool isConfigFileHeld()
{
    return state().hold.isTaken();
}

void createLayouts()
{
    AppConfig &config = appConfig();
    switch (config.InitViewerLayoutType) {
    case 1:
    case 4:
    case 6:
    case 9:
    case 13:
        break;
    default:
        config.InitViewerLayoutType = 16;
    }
    if (state().hooks.createLayouts)
        state().hooks.createLayouts(config.InitViewerLayoutType, config.InitPanelLayoutType);
}

bool readAppSection(const IniFile &document, AppConfig &config)
{
    const qint64 viewerLayout = document.integer(kApp, QStringLiteral("VIEWER_LAYOUT"), 16);
    if (!inRange<qint16>(viewerLayout))
        return false;
    config.InitViewerLayoutType = qint16(viewerLayout);
    config.InitPanelLayoutType =
        document.text(kApp, QStringLiteral("PANEL_LAYOUT"), QStringLiteral("default"), 255);
    const qint64 percent = document.integer(kApp, QStringLiteral("FREE_SPACE_ALERT_PERCENT"), 0);
    if (!inRange<qint16>(percent))
        return false;
    config.FreeSpaceAlertPercent = qint16(percent);
    const qint64 size = document.integer(kApp, QStringLiteral("FREE_SPACE_ALERT_SIZE"), 100);
    if (!inRange<qint32>(size))
        return false;
    config.FreeSpaceAlertSize = qint32(size);
    const qint64 events = document.integer(kApp, QStringLiteral("MAX_NUM_OF_EVENT"), 100);
    if (!inRange<qint16>(events))
        return false;
    config.MaxNumEvent = qint16(events);
    config.ContRec = document.integer(kApp, QStringLiteral("CONTINUOUS_RECORDING"), 0) != 0;
    // Newer than the other keys: a file without it reads with the default, and a value edited
    // out of range by hand is brought within it rather than refusing the whole file.
    const qint64 lostSec = document.integer(kApp, QStringLiteral("CAMERA_LOST_AFTER"), 30);
    config.CameraLostSec = qint32(
        std::clamp<qint64>(lostSec, AppConfig::kCameraLostMinSec, AppConfig::kCameraLostMaxSec));
    // Configurations from before the forecast, and a value out of range, take its default.
    const qint64 days = document.integer(kApp, QStringLiteral("FORECAST_ALERT_DAYS"), 3);
    if (inRange<qint16>(days) && days >= 0)
        config.ForecastAlertDays = qint16(days);
    return true;
}

void writeAppSection(const AppConfig &config, IniFile &document)
{
    document.setText(kApp, QStringLiteral("NAME"), QStringLiteral("Varnex"));
    document.setText(kApp, QStringLiteral("VER"), QStringLiteral("1.0.0"));
    document.setInteger(kApp, QStringLiteral("VIEWER_LAYOUT"), config.InitViewerLayoutType);
    document.setText(kApp, QStringLiteral("PANEL_LAYOUT"), config.InitPanelLayoutType);
    document.setInteger(kApp, QStringLiteral("FREE_SPACE_ALERT_PERCENT"),
                        config.FreeSpaceAlertPercent);
    document.setInteger(kApp, QStringLiteral("FREE_SPACE_ALERT_SIZE"), config.FreeSpaceAlertSize);
    document.setInteger(kApp, QStringLiteral("MAX_NUM_OF_EVENT"), config.MaxNumEvent);
    document.setText(kApp, QStringLiteral("CONTINUOUS_RECORDING"),
                     config.ContRec ? QStringLiteral("1") : QStringLiteral("0"));
    document.setInteger(kApp, QStringLiteral("CAMERA_LOST_AFTER"), config.CameraLostSec);
    document.setInteger(kApp, QStringLiteral("FORECAST_ALERT_DAYS"), config.ForecastAlertDays);
}

bool isUnreadable(const QString &fileName)
{
    const QString path = resolve(fileName);
    if (!QFileInfo::exists(path))
        return false;
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return true;
    if (isBlank(bytes) || isPlainText(bytes))
        return false;
    const SecretBuffer *key = storeKey();
    SecretBuffer text;
    return key == nullptr || !ConfigCipher::decrypt(*key, bytes, text);
}

bool readDocument(const QString &fileName, IniFile &document)
{
    QByteArray bytes;
    if (!readBytes(resolve(fileName), bytes)) {
        document.loadData(nullptr, 0);
        return false;
    }
    return documentFromBytes(bytes, document);
}

bool writeRecords(const QString &fileName, const std::function<void(IniFile &)> &write)
{
    const QString path = resolve(fileName);
    if (isConfigFile(path) && isConfigFileHeld())
        return true;
    IniFile document;
    // The configuration file is encrypted at rest even while it is still empty.
    bool encrypted = isConfigFile(path);
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        if (!readBytes(path, bytes))
            return false;
        if (!bytes.isEmpty() && !documentFromBytes(bytes, document, &encrypted))
            return false;
    }
    write(document);
    const SecretBuffer text = document.toData();
    if (!encrypted)
        return AtomicFileWriter::write(path, text.chars(), text.size(), kOwnerOnly);
    const SecretBuffer *key = storeKey();
    if (key == nullptr)
        return false;
    const QByteArray sealed = ConfigCipher::encrypt(*key, text.chars(), text.size());
    return !sealed.isEmpty() &&
           AtomicFileWriter::write(path, sealed.constData(), std::size_t(sealed.size()));
}

} // namespace AppConfigNS
