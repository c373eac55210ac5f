// SPDX-License-Identifier: MIT
#include "AppEventList.h"

#include <limits>

AppEventList::AppEventList(std::function<int()> capacity, qint32 lastSerial)
    : m_capacity(std::move(capacity)), m_lastSerial(lastSerial)
{
}

AppEventList::~AppEventList()
{
    clear();
}

std::shared_ptr<AppEvent> AppEventList::addEvent(const QString &description)
{
    m_lastSerial = m_lastSerial == std::numeric_limits<qint32>::max() ? 0 : m_lastSerial + 1;
    auto event =
        std::make_shared<AppEvent>(m_lastSerial, QDateTime::currentDateTime(), description);
    // A capacity of 0 or less keeps the newest event only. A capacity lowered since the last
    // addition trims the list down to it rather than letting it grow past it.
    const int capacity = std::max(1, m_capacity ? m_capacity() : 1);
    while (m_count >= capacity)
        dropOldest();
    ++m_count;
    event->m_prev = m_newest;
    if (m_newest)
        m_newest->m_next = event;
    else
        m_oldest = event;
    m_newest = event;
    return event;
}

void AppEventList::dropOldest()
{
    std::shared_ptr<AppEvent> next = m_oldest->m_next;
    m_oldest = next;
    if (m_oldest)
        m_oldest->m_prev.reset();
    else
        m_newest.reset();
    --m_count;
}

void AppEventList::clear()
{
    // Unlinked one by one: dropping a long chain from its head would recurse once per event.
    std::shared_ptr<AppEvent> event = std::move(m_oldest);
    m_newest.reset();
    while (event) {
        std::shared_ptr<AppEvent> next = std::move(event->m_next);
        event = std::move(next);
    }
    m_count = 0;
}
