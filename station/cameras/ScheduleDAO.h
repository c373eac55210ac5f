// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class IniFile;
class Schedule;

// A schedule as the SCHEDULE key of its camera's section ("Camera" + number). An empty file
// name means the configuration file.
namespace ScheduleDAO
{

// Appends the stored items (at most 11) after the items the schedule already has. An item that
// cannot be read ends the reading with false; the items before it stay.
bool load(Schedule &schedule, const QString &fileName);
bool load(Schedule &schedule, const IniFile &document);
// Writes the items as "minute,hour,day,month,weekday,duration" separated by ";". Aimed at the
// configuration file while its hold is taken, nothing is written until the next full save.
bool save(const Schedule &schedule, const QString &fileName);
void save(const Schedule &schedule, IniFile &document);
// The text save writes.
QString format(const Schedule &schedule);
// The most items the key keeps (11): a schedule must not hold more, or the rest are lost at
// the next load.
int maxItems();

} // namespace ScheduleDAO
