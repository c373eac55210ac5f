// SPDX-License-Identifier: MIT
#include "LayoutNS.h"

#include "DefaultPanelLayout.h"
#include "StationContext.h"

namespace
{
// Both layouts live in the current station's context, so each context holds its own pair.
struct Layouts : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Layouts;
    std::shared_ptr<ViewerLayout> viewer;
    std::shared_ptr<PanelLayout> panel;
};

Layouts &current()
{
    return StationContext::currentPart<Layouts>();
}
} // namespace

namespace LayoutNS
{

std::shared_ptr<ViewerLayout> getViewerLayout()
{
    return current().viewer;
}

void setViewerLayout(std::shared_ptr<ViewerLayout> layout)
{
    current().viewer = std::move(layout);
}

std::shared_ptr<PanelLayout> getPanelLayout()
{
    return current().panel;
}

void setPanelLayout(std::shared_ptr<PanelLayout> layout)
{
    current().panel = std::move(layout);
}

// Only installs the hook. The layouts are made when the store calls createLayouts, and they
// replace any set before.
void addStoreHooks(AppConfigNS::RecordHooks &hooks)
{
    hooks.createLayouts = [](qint16 viewerLayoutType, const QString &) {
        setViewerLayout(ViewerLayout::create(viewerLayoutType));
        setPanelLayout(std::make_shared<DefaultPanelLayout>());
    };
}

// Only this context lets go of the layouts; a caller still holding one keeps it alive.
void clear()
{
    current().viewer.reset();
    current().panel.reset();
}

} // namespace LayoutNS
