// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// One entry of the event list. An event owns the link to the next newer one; the link back to
// the older one is weak, so a chain never keeps itself alive.
class AppEvent
{
public:
    AppEvent(qint32 uid, QDateTime time, QString desc)
        : m_uid(uid), m_time(std::move(time)), m_desc(std::move(desc))
    {
    }

    qint32 UID() const { return m_uid; }
    const QDateTime &Time() const { return m_time; }
    const QString &Desc() const { return m_desc; }
    std::shared_ptr<AppEvent> PrevEvent() const { return m_prev.lock(); }
    std::shared_ptr<AppEvent> NextEvent() const { return m_next; }

private:
    friend class AppEventList;
    qint32 m_uid;
    QDateTime m_time;
    QString m_desc;
    std::weak_ptr<AppEvent> m_prev;
    std::shared_ptr<AppEvent> m_next;
};
