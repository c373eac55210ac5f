// SPDX-License-Identifier: MIT
#include "CameraWebPage.h"

#include "DesktopOpener.h"

namespace CameraWebPage
{

QUrl pageAddress(const QString &cameraAddress)
{
    // StrictMode leaves a malformed address invalid instead of repairing it, so it fails the check
    // below.
    QUrl url(cameraAddress.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return {};
    url.setUserInfo(QString());
    return url;
}

bool open(const QString &cameraAddress)
{
    const QUrl url = pageAddress(cameraAddress);
    // Checking validity first keeps a refused address away from the opener.
    return url.isValid() && DesktopOpener::open(url);
}

} // namespace CameraWebPage
