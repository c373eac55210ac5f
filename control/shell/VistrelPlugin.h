// SPDX-License-Identifier: MIT
#pragma once

#include "IRecordingRecovery.h"
#include "IVistrel.h"

#include <QObject>

namespace tavlin
{

// The entry point of the tavlin library: Qt's plugin loader finds it by the factory IID and
// reads the class identity from its metadata before anything is instantiated. The same
// instance offers the crash recovery of recordings.
class VistrelPlugin : public QObject, public IVistrelFactory, public IRecordingRecovery
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TAVLIN_VISTREL_FACTORY_IID FILE "tavlin.json")
    Q_INTERFACES(tavlin::IVistrelFactory tavlin::IRecordingRecovery)
public:
    IVistrel *CreateInstance(const QUuid &classId, QWidget *parent) override;
    int recoverFolder(const QString &folder, QString *error) override;
};

} // namespace tavlin
