// SPDX-License-Identifier: MIT
// Any bytes as a configuration file: the INI reading, the [App] section, the camera sections with
// their schedules and the decryption must neither crash nor leak, and what the store writes must
// read back the same.
#include "AppConfigNS.h"
#include "CameraSection.h"
#include "ConfigCipher.h"
#include "IniFile.h"
#include "ScheduleList.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace
{
bool sameSettings(const AppConfig &a, const AppConfig &b)
{
    return a.InitViewerLayoutType == b.InitViewerLayoutType &&
           a.InitPanelLayoutType == b.InitPanelLayoutType && a.MaxNumEvent == b.MaxNumEvent &&
           a.FreeSpaceAlertPercent == b.FreeSpaceAlertPercent &&
           a.FreeSpaceAlertSize == b.FreeSpaceAlertSize && a.ContRec == b.ContRec;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    IniFile document;
    document.loadData(text, size);

    AppConfig read;
    const bool ok = AppConfigNS::readAppSection(document, read);
    for (int num = 1; num <= 16; ++num) {
        CameraSection camera;
        if (camera.read(document, num, QString(), QString()))
            ScheduleList::parse(camera.Schedule);
    }
    document.text(QStringLiteral("User1"), QStringLiteral("PASSWORD"), QString(), 255);

    if (ok) {
        // Settings that were read, written by the store and read again stay the same.
        IniFile written;
        AppConfigNS::writeAppSection(read, written);
        const SecretBuffer out = written.toData();
        IniFile again;
        again.loadData(out.chars(), out.size());
        AppConfig reread;
        if (!AppConfigNS::readAppSection(again, reread) || !sameSettings(read, reread))
            std::abort();
    }

    static SecretBuffer key = [] {
        SecretBuffer k(ConfigCipher::kKeyBytes);
        for (std::size_t i = 0; i < k.size(); ++i)
            k.data()[i] = static_cast<unsigned char>(i);
        return k;
    }();
    SecretBuffer plain;
    ConfigCipher::decrypt(key, QByteArray::fromRawData(text, qsizetype(size)), plain);
    return 0;
}
