// SPDX-License-Identifier: MIT
#include "DesktopOpener.h"

#include <QDesktopServices>

namespace
{
DesktopOpener::Handler &handler()
{
    static DesktopOpener::Handler current;
    return current;
}
} // namespace

namespace DesktopOpener
{

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool open(const QUrl &url)
{
    if (handler()) {
        return handler()(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopOpener
