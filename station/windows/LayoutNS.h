// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "PanelLayout.h"
#include "ViewerLayout.h"

#include <memory>

// The current viewer layout and the current panel layout of the station (StationContext).
// Either is empty until start-up sets them. GUI thread only.
namespace LayoutNS
{

std::shared_ptr<ViewerLayout> getViewerLayout();
void setViewerLayout(std::shared_ptr<ViewerLayout> layout);
std::shared_ptr<PanelLayout> getPanelLayout();
void setPanelLayout(std::shared_ptr<PanelLayout> layout);

// Makes the store's start-up create the layouts: the viewer layout of the configured kind (the
// store has already turned an unknown kind into 16) and a DefaultPanelLayout, whatever panel
// layout the configuration names.
void addStoreHooks(AppConfigNS::RecordHooks &hooks);

// Forgets both layouts (tests).
void clear();

} // namespace LayoutNS
