// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <QObject>

namespace tavlin
{

// The entry point of the tavlin library: Qt's plugin loader finds it by the factory IID and
// reads the class identity from its metadata before anything is instantiated.
class VistrelPlugin : public QObject, public IVistrelFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TAVLIN_VISTREL_FACTORY_IID FILE "tavlin.json")
    Q_INTERFACES(tavlin::IVistrelFactory)
public:
    IVistrel *CreateInstance(const QUuid &classId, QWidget *parent) override;
};

} // namespace tavlin
