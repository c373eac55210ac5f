// SPDX-License-Identifier: MIT
#include "ViewerNS.h"

#include "Camera.h"
#include "CameraNS.h"
#include "StationContext.h"
#include "Viewer.h"

#include <array>
#include <memory>

namespace
{

// Per-station store of the viewers, filled lazily by createViewer, with the function that supplies
// each new viewer's control.
struct Registry : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Viewers;
    std::array<std::unique_ptr<Viewer>, ViewerNS::kViewerCount> viewers;
    std::function<tavlin::IVistrel *(int)> controlSource;
    // Each camera drops its viewer before that viewer is destroyed, so no camera is left pointing
    // at a freed viewer.
    ~Registry() override
    {
        for (int i = 0; i < ViewerNS::kViewerCount; ++i) {
            if (Camera *camera = CameraNS::existingCamera(i))
                camera->setViewer(nullptr);
            viewers[std::size_t(i)].reset();
        }
    }
};

Registry &registry()
{
    return StationContext::currentPart<Registry>();
}

} // namespace

namespace ViewerNS
{

int count()
{
    return kViewerCount;
}

bool isValidIndex(int index)
{
    // Validity follows the camera count, not kViewerCount, so getViewer checks both bounds.
    return index >= 0 && index < CameraNS::count();
}

Viewer *getViewer(int index)
{
    // An index must be a camera index and below 16; with 20 cameras, index 17 passes isValidIndex
    // yet returns nullptr here.
    if (!isValidIndex(index) || index >= kViewerCount)
        return nullptr;
    if (!registry().viewers[std::size_t(index)])
        return createViewer(index);
    return registry().viewers[std::size_t(index)].get();
}

Viewer *createViewer(int index)
{
    // Only the viewer bound is checked here, not the camera count.
    if (index < 0 || index >= kViewerCount)
        return nullptr;
    std::unique_ptr<Viewer> &slot = registry().viewers[std::size_t(index)];
    if (slot)
        return slot.get();
    slot = std::make_unique<Viewer>(qint16(index));
    // Only viewers created after setControlSource get their control here; without a source the
    // viewer starts with none.
    if (registry().controlSource)
        slot->setRealObject(registry().controlSource(index));
    return slot.get();
}

void setControlSource(std::function<tavlin::IVistrel *(int)> source)
{
    registry().controlSource = std::move(source);
}

void stopAll()
{
    // The second loop starts only after every viewer has been asked to stop.
    for (const std::unique_ptr<Viewer> &viewer : registry().viewers) {
        if (viewer)
            viewer->requestStop();
    }
    for (const std::unique_ptr<Viewer> &viewer : registry().viewers) {
        if (viewer)
            viewer->releaseRealObject();
    }
}

void clear()
{
    for (int i = 0; i < kViewerCount; ++i) {
        if (Camera *camera = CameraNS::existingCamera(i))
            camera->setViewer(nullptr);
        registry().viewers[std::size_t(i)].reset();
    }
    // A viewer created after clear gets no control until a source is set again.
    registry().controlSource = nullptr;
}

} // namespace ViewerNS
