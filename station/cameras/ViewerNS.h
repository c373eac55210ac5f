// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class Viewer;
namespace tavlin
{
class IVistrel;
}

// The sixteen viewers, index 0 to 15, each driving the main window's control of its index.
// Viewers live as long as the station (StationContext). GUI thread only.
namespace ViewerNS
{

constexpr int kViewerCount = 16;

int count();
bool isValidIndex(int index);
// Nullptr for an invalid index; an empty slot is filled by createViewer first.
Viewer *getViewer(int index);
// A new viewer whose control is the main window's control of that index (see setControlSource);
// an existing viewer is returned as it is.
Viewer *createViewer(int index);

// Where viewers find the main window's controls. The main window sets it before the
// configuration is loaded, and hands controls to viewers created earlier with
// Viewer::setRealObject.
void setControlSource(std::function<tavlin::IVistrel *(int index)> source);

// Closing: asks every control to stop at once (none waits), then forgets them, so that the main
// window can destroy them and wait only once overall.
void stopAll();
// Forgets every viewer (tests); the cameras keep no viewer either.
void clear();

} // namespace ViewerNS
