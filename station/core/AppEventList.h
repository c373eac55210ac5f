// SPDX-License-Identifier: MIT
#pragma once

#include "AppEvent.h"

#include <functional>

// A bounded list of events, oldest to newest. The capacity is asked at each addition, so a
// lowered capacity takes effect with the next event. Serial numbers count up from 1 and wrap
// to 0 after 2147483647.
class AppEventList
{
public:
    explicit AppEventList(std::function<int()> capacity, qint32 lastSerial = 0);
    ~AppEventList();
    AppEventList(const AppEventList &) = delete;
    AppEventList &operator=(const AppEventList &) = delete;

    std::shared_ptr<AppEvent> addEvent(const QString &description);
    std::shared_ptr<AppEvent> oldest() const { return m_oldest; }
    std::shared_ptr<AppEvent> newest() const { return m_newest; }
    int count() const { return m_count; }
    void clear();

private:
    void dropOldest();

    std::function<int()> m_capacity;
    qint32 m_lastSerial;
    int m_count = 0;
    std::shared_ptr<AppEvent> m_oldest;
    std::shared_ptr<AppEvent> m_newest;
};
