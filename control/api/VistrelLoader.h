// SPDX-License-Identifier: MIT
#pragma once

// Host side of the control boundary: finds the tavlin library in the program folder, checks
// its plugin metadata for the requested class identity before anything is instantiated, and
// creates controls through its factory. Header only, so a host never links tavlin.

#include "IRecordingRecovery.h"
#include "IVistrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

#include <memory>

namespace tavlin
{

class VistrelLoader
{
public:
    // libraryPath empty: "tavlin" in the program folder (the folder of the executable).
    explicit VistrelLoader(const QString &libraryPath = {})
        : m_loader(libraryPath.isEmpty() ? defaultLibraryPath() : libraryPath)
    {
    }

    // The class identity may be given as its GUID text or as a ProgID ("Tavlin.Vistrel.1",
    // or the version-independent "Tavlin.Vistrel"). Returns nullptr with errorString() set
    // when the library cannot be loaded, does not carry that class, or refuses to create it.
    IVistrel *create(const QString &classIdOrProgId, QWidget *parent = nullptr)
    {
        const QJsonObject meta = checkedMetaData();
        if (meta.isEmpty())
            return nullptr;
        const QJsonObject data = meta.value(QLatin1String("MetaData")).toObject();
        const QUuid classId{data.value(QLatin1String("ClassId")).toString()};
        if (!matches(classIdOrProgId, classId, data)) {
            m_error =
                QStringLiteral("%1 holds no class %2").arg(m_loader.fileName(), classIdOrProgId);
            return nullptr;
        }
        auto *factory = qobject_cast<IVistrelFactory *>(m_loader.instance());
        if (factory == nullptr) {
            m_error = QStringLiteral("cannot instantiate %1: %2")
                          .arg(m_loader.fileName(), m_loader.errorString());
            return nullptr;
        }
        IVistrel *control = factory->CreateInstance(classId, parent);
        if (control == nullptr)
            m_error = QStringLiteral("the factory refused class %1").arg(classIdOrProgId);
        return control;
    }

    // The library's crash recovery of recordings (see IRecordingRecovery), or nullptr with
    // errorString() set when the library cannot be loaded or does not offer it. Owned by the
    // library's plugin instance; valid while this loader lives.
    IRecordingRecovery *recovery()
    {
        const QJsonObject meta = checkedMetaData();
        if (meta.isEmpty())
            return nullptr;
        auto *recovery = qobject_cast<IRecordingRecovery *>(m_loader.instance());
        if (recovery == nullptr)
            m_error = QStringLiteral("%1 offers no recovery of recordings: %2")
                          .arg(m_loader.fileName(), m_loader.errorString());
        return recovery;
    }

    QString errorString() const { return m_error; }
    QString fileName() const { return m_loader.fileName(); }

    static QString defaultLibraryPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavlin"));
    }

private:
    // The library's plugin metadata, checked before anything of the library is instantiated;
    // empty with m_error set when it cannot be loaded or is not a Vistrel library.
    QJsonObject checkedMetaData()
    {
        const QJsonObject meta = m_loader.metaData();
        if (meta.isEmpty()) {
            m_error = QStringLiteral("cannot load %1: %2")
                          .arg(m_loader.fileName(), m_loader.errorString());
            return {};
        }
        if (meta.value(QLatin1String("IID")).toString() !=
            QLatin1String(TAVLIN_VISTREL_FACTORY_IID)) {
            m_error = QStringLiteral("%1 does not offer %2")
                          .arg(m_loader.fileName(), QLatin1String(TAVLIN_VISTREL_FACTORY_IID));
            return {};
        }
        return meta;
    }

    static bool matches(const QString &wanted, const QUuid &classId, const QJsonObject &data)
    {
        if (classId.isNull())
            return false;
        const QUuid asUuid{wanted};
        if (!asUuid.isNull())
            return asUuid == classId;
        return wanted == data.value(QLatin1String("ProgId")).toString() ||
               wanted == data.value(QLatin1String("VersionIndependentProgId")).toString();
    }

    QPluginLoader m_loader;
    QString m_error;
};

} // namespace tavlin
