// SPDX-License-Identifier: MIT
#include "AppEventNS.h"

#include "AppConfigNS.h"
#include "AppEventList.h"

namespace
{
// One list for the whole process, created on first call; it asks MaxNumEvent at each addition, so
// a changed setting applies to the next event.
AppEventList &list()
{
    static AppEventList events([] { return int(AppConfigNS::appConfig().MaxNumEvent); });
    return events;
}
} // namespace

namespace AppEventNS
{

std::shared_ptr<AppEvent> addEvent(const QString &description)
{
    return list().addEvent(description);
}

std::shared_ptr<AppEvent> getLastEvent()
{
    return list().newest();
}

} // namespace AppEventNS
