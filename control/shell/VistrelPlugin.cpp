// SPDX-License-Identifier: MIT
#include "VistrelPlugin.h"

#include "AviRecovery.h"
#include "ShellLog.h"
#include "Vistrel.h"

namespace tavlin
{

IVistrel *VistrelPlugin::CreateInstance(const QUuid &classId, QWidget *parent)
{
    if (classId != kVistrelClassId) {
        qCWarning(lcShell) << "no class" << classId.toString() << "in tavlin";
        return nullptr;
    }
    return new Vistrel(parent);
}

int VistrelPlugin::recoverFolder(const QString &folder, QString *error)
{
    return AviRecovery::RecoverFolder(folder, error);
}

} // namespace tavlin
