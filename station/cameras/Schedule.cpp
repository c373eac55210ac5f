// SPDX-License-Identifier: MIT
#include "Schedule.h"

#include "ScheduleDAO.h"

Schedule::~Schedule()
{
    // Each item's back-pointer is cleared, so an item that is still shared elsewhere does not
    // point at a destroyed schedule.
    clearItems();
}

Camera *Schedule::setCamera(Camera *camera)
{
    if (camera == nullptr)
        return nullptr;
    m_camera = camera;
    return camera;
}

void Schedule::addItem(const ItemPtr &item)
{
    if (!item)
        return;
    item->setSchedule(this);
    m_items.push_back(item);
}

bool Schedule::rmvItem(int position)
{
    // Positions are 1-based: with three items, 1 to 3 are valid, while 0 and 4 return false.
    if (position < 1 || std::size_t(position) > m_items.size())
        return false;
    const auto at = m_items.begin() + (position - 1);
    (*at)->setSchedule(nullptr);
    m_items.erase(at);
    return true;
}

void Schedule::clearItems()
{
    for (const ItemPtr &item : m_items)
        item->setSchedule(nullptr);
    m_items.clear();
}

bool Schedule::load(const QString &fileName)
{
    return ScheduleDAO::load(*this, fileName);
}

bool Schedule::save(const QString &fileName)
{
    return ScheduleDAO::save(*this, fileName);
}
