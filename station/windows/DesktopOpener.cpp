// SPDX-License-Identifier: MIT
#include "DesktopOpener.h"

#include "StationContext.h"

#include <QDesktopServices>

namespace
{
// The handler is kept in the current station's context under its own slot, so each station's
// handler goes with that station.
struct OpenerHook : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::DesktopOpener;
    DesktopOpener::Handler handler;
};

DesktopOpener::Handler &handler()
{
    return StationContext::currentPart<OpenerHook>().handler;
}
} // namespace

namespace DesktopOpener
{

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

// An installed handler takes every request and its answer is returned. QDesktopServices opens the
// URL only while the handler is empty.
bool open(const QUrl &url)
{
    if (handler()) {
        return handler()(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopOpener
