// SPDX-License-Identifier: MIT
#include "StationContext.h"

#include <QtGlobal>

std::atomic<StationContext *> StationContext::s_current{nullptr};

StationContext::StationContext() : m_previous(s_current.exchange(this)) {}

StationContext::~StationContext()
{
    // A part's teardown may still use the parts after it (a viewer lets go of its camera), so
    // they go one by one in slot order while this context stays current.
    for (bool any = true; any;) {
        any = false;
        for (std::unique_ptr<Part> &part : m_parts) {
            any = any || part != nullptr;
            part.reset();
        }
    }
    if (s_current.load() != this)
        qFatal("StationContext: contexts must end in the reverse order of their creation");
    s_current.store(m_previous);
}

StationContext &StationContext::current()
{
    StationContext *context = s_current.load();
    if (context == nullptr)
        qFatal("StationContext: a station module was used with no station context");
    return *context;
}

bool StationContext::exists()
{
    return s_current.load() != nullptr;
}
