// SPDX-License-Identifier: MIT
#include "VistrelPlugin.h"

#include "AviRecovery.h"
#include "FfmpegLog.h"
#include "MatroskaRecovery.h"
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
    const int avi = AviRecovery::RecoverFolder(folder, error);
    if (avi < 0)
        return avi;
    // FFmpeg's messages go through the control's redacting log here too; media itself knows
    // nothing of the link that owns that log.
    FfmpegLog::Install();
    const int mkv = MatroskaRecovery::RecoverFolder(folder, error);
    return mkv < 0 ? mkv : avi + mkv;
}

} // namespace tavlin
