// SPDX-License-Identifier: MIT
#pragma once

#include "ScheduleItem.h"

#include <QString>

#include <memory>
#include <vector>

class Camera;

// A camera's timed recordings, in order; positions count from 1. Every camera has exactly one,
// given by CameraDAO when the camera is created.
class Schedule
{
public:
    using ItemPtr = std::shared_ptr<ScheduleItem>;

    Schedule() = default;
    Schedule(const Schedule &) = delete;
    Schedule &operator=(const Schedule &) = delete;
    ~Schedule();

    Camera *getCamera() const { return m_camera; }
    // None is refused (nullptr, nothing changes); another camera is stored and returned.
    Camera *setCamera(Camera *camera);

    const std::vector<ItemPtr> &getItems() const { return m_items; }
    // Appends the item and makes this its schedule.
    void addItem(const ItemPtr &item);
    // Removes the item at position (1-based); false when there is none.
    bool rmvItem(int position);
    void clearItems();

    bool load(const QString &fileName);
    bool save(const QString &fileName);

private:
    Camera *m_camera = nullptr;
    std::vector<ItemPtr> m_items;
};
