// SPDX-License-Identifier: MIT
#include "ScheduleDAO.h"

#include "AppConfigNS.h"
#include "Camera.h"
#include "CameraSection.h"
#include "IniFile.h"
#include "Schedule.h"
#include "ScheduleList.h"

namespace
{

QString sectionOf(const Schedule &schedule)
{
    const Camera *camera = schedule.getCamera();
    // With no camera, the section of number 0 is used; the file-based load and save refuse that
    // case, but format and save to a document do not.
    return CameraSection::sectionName(camera != nullptr ? camera->Num() : 0);
}

} // namespace

namespace ScheduleDAO
{

bool load(Schedule &schedule, const QString &fileName)
{
    IniFile document;
    // The read's result is ignored: an unread document has no SCHEDULE text, so the parse gives no
    // items.
    AppConfigNS::readDocument(fileName, document); // unreadable: an empty schedule list
    return load(schedule, document);
}

bool load(Schedule &schedule, const IniFile &document)
{
    if (schedule.getCamera() == nullptr)
        return false;
    // A missing key reads as an empty string.
    const QString text =
        document.text(sectionOf(schedule), QStringLiteral("SCHEDULE"), QString(), 1024);
    const ScheduleList::ParseResult parsed = ScheduleList::parse(text);
    // Items parsed before a bad one are still appended, even though parsed.ok is false.
    for (const ScheduleFields &fields : parsed.items) {
        auto item = std::make_shared<ScheduleItem>();
        item->setMinute(fields.minute);
        item->setHour(fields.hour);
        item->setDay(fields.day);
        item->setMonth(fields.month);
        item->setWeekDay(fields.weekDay);
        item->setDuration(fields.duration);
        // addItem also points the item back at this schedule.
        schedule.addItem(item);
    }
    return parsed.ok;
}

QString format(const Schedule &schedule)
{
    std::vector<ScheduleFields> fields;
    fields.reserve(schedule.getItems().size());
    for (const Schedule::ItemPtr &item : schedule.getItems()) {
        // The braces follow ScheduleFields' member order: minute, hour, day, month, weekday,
        // duration.
        fields.push_back({item->getMinute(), item->getHour(), item->getDay(), item->getMonth(),
                          item->getWeekDay(), item->getDuration()});
    }
    return ScheduleList::format(fields);
}

bool save(const Schedule &schedule, const QString &fileName)
{
    if (schedule.getCamera() == nullptr)
        return false;
    // The schedule's key is set inside writeRecords' callback on the document it hands over.
    return AppConfigNS::writeRecords(fileName,
                                     [&schedule](IniFile &document) { save(schedule, document); });
}

void save(const Schedule &schedule, IniFile &document)
{
    document.setText(sectionOf(schedule), QStringLiteral("SCHEDULE"), format(schedule));
}

int maxItems()
{
    return ScheduleList::kMaxItems;
}

} // namespace ScheduleDAO
