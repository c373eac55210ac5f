// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"

#include <QString>

class Camera;
class IniFile;

// A camera's section of the configuration file ("Camera" + number), its schedule included.
// An empty file name means the configuration file.
namespace CameraDAO
{

// Reads the section through the camera's setters (IP and Port stay while connected; folders are
// created), then hands the settings to the camera's viewer again. The schedule is not read.
// An unreadable file gives the reading defaults.
bool load(Camera &camera, const QString &fileName);
bool load(Camera &camera, const IniFile &document);
// Writes the section and the schedule. Aimed at the configuration file while its hold is taken,
// nothing is written until the next full save.
bool save(const Camera &camera, const QString &fileName);
void save(const Camera &camera, IniFile &document);

// Creates the camera of an empty slot, loads it, binds it to the viewer of the same index and
// gives it a schedule loaded from the same file; returns the slot's camera (nullptr outside 0
// to 15).
Camera *createAndLoad(int index, const QString &fileName);
Camera *createAndLoad(int index, const IniFile &document);
void createAll(const IniFile &document);
void reloadAll(const IniFile &document);

// Fills the camera members of the store's record hooks: the load at start-up creates the
// cameras, later loads (imports) reload them, and every full save writes them.
void addStoreHooks(AppConfigNS::RecordHooks &hooks);

} // namespace CameraDAO
