// SPDX-License-Identifier: MIT
#include "AppConfigNS.h"

#include "AppPaths.h"
#include "AtomicFileWriter.h"
#include "ConfigCipher.h"
#include "ConfigHold.h"
#include "CoreLog.h"
#include "IniFile.h"
#include "LangStrNS.h"
#include "UserDAO.h"
#include "UserNS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>

namespace
{

const QString kApp = QStringLiteral("App");

struct StoreState {
    bool initialized = false;
    std::unique_ptr<AppConfig> config;
    ConfigHold hold;
    SecretBuffer key;
    AppConfigNS::RecordHooks hooks;
};

StoreState &state()
{
    static StoreState s;
    return s;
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

// The key is read (or made) at initialisation; this covers a store used before it.
const SecretBuffer *storeKey()
{
    StoreState &s = state();
    if (s.key.empty() && !ConfigCipher::loadOrCreateKey(AppPaths::storeKeyFile(), s.key))
        return nullptr;
    return &s.key;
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
    appConfig();
    const QString dataFolder = AppPaths::dataFolder();
    if (!QFileInfo::exists(dataFolder) && !QDir().mkdir(dataFolder))
        qCWarning(lcCore) << "cannot create the data folder" << dataFolder;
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

void terminate()
{
    StoreState &s = state();
    s.hold.release();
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
    if (fileName.isEmpty())
        return false;
    unlockConfigFile();
    // Sections and keys of the target that the save does not write stay as they are.
    IniFile document;
    bool result = !QFileInfo::exists(fileName) || document.loadFile(fileName);
    result = result && fillDocument(document);
    if (result) {
        const SecretBuffer text = document.toData();
        result = AtomicFileWriter::write(fileName, text.chars(), text.size());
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
        } else {
            // Corrupt, empty (the first start) or written under another key: nothing is loaded,
            // the defaults stay, and that is no error to show.
            if (!bytes.isEmpty())
                qCWarning(lcCore) << "configuration not decrypted, defaults kept:" << path;
            result = true;
        }
    }
    lockConfigFile();
    return result;
}

bool saveEncryptedConfig(const QString &fileName)
{
    const QString path = resolve(fileName);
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
        return AtomicFileWriter::write(path, text.chars(), text.size());
    const SecretBuffer *key = storeKey();
    if (key == nullptr)
        return false;
    const QByteArray sealed = ConfigCipher::encrypt(*key, text.chars(), text.size());
    return !sealed.isEmpty() &&
           AtomicFileWriter::write(path, sealed.constData(), std::size_t(sealed.size()));
}

} // namespace AppConfigNS
