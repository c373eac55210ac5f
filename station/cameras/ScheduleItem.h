// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

class Schedule;

// One timed recording of a camera: the minute, hour, day of month, month and day of the week
// (1 Sunday .. 7 Saturday) it starts at, -1 meaning any, and how many seconds it lasts (0 or
// less: until something else stops the recording). The running state lives in memory only.
class ScheduleItem
{
public:
    ScheduleItem() = default;
    ScheduleItem(const ScheduleItem &) = delete;
    ScheduleItem &operator=(const ScheduleItem &) = delete;

    qint16 getMinute() const { return m_minute; }
    void setMinute(qint16 value) { m_minute = value; }
    qint16 getHour() const { return m_hour; }
    void setHour(qint16 value) { m_hour = value; }
    qint16 getDay() const { return m_day; }
    void setDay(qint16 value) { m_day = value; }
    qint16 getMonth() const { return m_month; }
    void setMonth(qint16 value) { m_month = value; }
    qint16 getWeekDay() const { return m_weekDay; }
    void setWeekDay(qint16 value) { m_weekDay = value; }
    qint32 getDuration() const { return m_duration; }
    void setDuration(qint32 seconds) { m_duration = seconds; }

    Schedule *getSchedule() const { return m_schedule; }
    void setSchedule(Schedule *schedule) { m_schedule = schedule; }

    const QDateTime &getStartTime() const { return m_startTime; }
    // Start time = now (StationClock), running.
    void startRunning();
    void stopRunning() { m_running = false; }
    bool isRunning() const { return m_running; }
    // True when the item was started within the current minute: the run keys ("hhmmddMMddd")
    // of now and of the start time are equal.
    bool chkRunned() const;

    // The run key of a point in time: hour, minute, day, month and day-of-week name.
    static QString runKey(const QDateTime &time);

private:
    qint16 m_minute = 0;
    qint16 m_hour = 0;
    qint16 m_day = 0;
    qint16 m_month = 0;
    qint16 m_weekDay = 0;
    qint32 m_duration = 0;
    QDateTime m_startTime{QDate(1970, 1, 1), QTime(0, 0)};
    bool m_running = false;
    Schedule *m_schedule = nullptr;
};
