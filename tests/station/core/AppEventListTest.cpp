// SPDX-License-Identifier: MIT
#include "AppEventList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Walks from the newest event back along the PrevEvent links and collects each UID. The loop stops
// when the pointer tests false, so an empty list gives an empty vector.
std::vector<qint32> newestToOldest(const AppEventList &list)
{
    std::vector<qint32> uids;
    for (auto event = list.newest(); event; event = event->PrevEvent())
        uids.push_back(event->UID());
    return uids;
}

// Walks the same events from the oldest along the NextEvent links. The tests compare this with the
// backward walk to check that both links agree after old events are dropped.
std::vector<qint32> oldestToNewest(const AppEventList &list)
{
    std::vector<qint32> uids;
    for (auto event = list.oldest(); event; event = event->NextEvent())
        uids.push_back(event->UID());
    return uids;
}

TEST(AppEventList, keeps_the_newest_events_up_to_its_capacity_linked_both_ways)
{
    // The capacity is a callable, not a number. Five events go in with capacity 3, and UIDs count
    // up from 1, so events 1 and 2 are dropped and UIDs 3, 4 and 5 remain in both directions.
    AppEventList list([] { return 3; });
    for (int i = 1; i <= 5; ++i)
        list.addEvent(QStringLiteral("event %1").arg(i));

    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(newestToOldest(list), (std::vector<qint32>{5, 4, 3}));
    EXPECT_EQ(oldestToNewest(list), (std::vector<qint32>{3, 4, 5}));
    EXPECT_EQ(list.oldest()->Desc(), QStringLiteral("event 3"));
    // Dropping an event also clears the link to it, so the oldest event left has no predecessor.
    EXPECT_FALSE(list.oldest()->PrevEvent());
}

TEST(AppEventList, capacity_of_one_replaces_the_single_event)
{
    AppEventList list([] { return 1; });
    list.addEvent(QStringLiteral("a"));
    // addEvent returns the event it created, so the list ends are compared with it by pointer.
    const auto second = list.addEvent(QStringLiteral("b"));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.oldest(), second);
    EXPECT_EQ(list.newest(), second);
    EXPECT_FALSE(second->PrevEvent());
}

TEST(AppEventList, capacity_of_zero_or_less_keeps_only_the_newest)
{
    // A capacity of 0 still keeps one event: each add leaves at least the event just added.
    AppEventList list([] { return 0; });
    list.addEvent(QStringLiteral("a"));
    list.addEvent(QStringLiteral("b"));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.newest()->Desc(), QStringLiteral("b"));
}

TEST(AppEventList, lowered_capacity_trims_at_the_next_event)
{
    int capacity = 5;
    // The lambda captures capacity by reference, so every addEvent reads the current value. After
    // five events, lowering it to 2 trims the list on the sixth add, leaving UIDs 6 and 5.
    AppEventList list([&] { return capacity; });
    for (int i = 0; i < 5; ++i)
        list.addEvent(QStringLiteral("e"));
    capacity = 2;
    list.addEvent(QStringLiteral("e"));
    EXPECT_EQ(newestToOldest(list), (std::vector<qint32>{6, 5}));
}

TEST(AppEventList, serial_wraps_to_zero_after_the_largest_value)
{
    // The second argument sets the last serial used. From 2147483646 the next UID is 2147483647,
    // the largest qint32, and the one after that wraps to 0 instead of going negative.
    AppEventList list([] { return 10; }, 2147483646);
    EXPECT_EQ(list.addEvent(QStringLiteral("a"))->UID(), 2147483647);
    EXPECT_EQ(list.addEvent(QStringLiteral("b"))->UID(), 0);
    EXPECT_EQ(list.addEvent(QStringLiteral("c"))->UID(), 1);
}

TEST(AppEventList, a_full_list_of_the_largest_capacity_is_released)
{
    // The largest capacity is filled completely before the list is destroyed, so releasing it
    // walks the longest chain the list can hold.
    auto list = std::make_unique<AppEventList>([] { return 32767; });
    for (int i = 0; i < 32767; ++i)
        list->addEvent(QString());
    const auto kept = list->newest();
    list.reset(); // must not recurse once per event
    // The test keeps the newest event alive past the list and expects its PrevEvent to be empty,
    // so destroying the list cuts the chain behind an event that is still held.
    EXPECT_FALSE(kept->PrevEvent());
}

} // namespace
