// SPDX-License-Identifier: MIT
#include "StationContext.h"
#include "UserNS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> g_ended;

template <StationContext::Slot slot> struct Recorded : StationContext::Part {
    static constexpr StationContext::Slot kSlot = slot;
    std::string name;
    ~Recorded() override { g_ended.push_back(name); }
};

TEST(StationContext, parts_end_in_slot_order_whatever_order_they_were_made_in)
{
    g_ended.clear();
    {
        StationContext station;
        station.part<Recorded<StationContext::Slot::ConfigStore>>().name = "store";
        station.part<Recorded<StationContext::Slot::Cameras>>().name = "cameras";
        station.part<Recorded<StationContext::Slot::Dialogs>>().name = "dialogs";
    }
    EXPECT_EQ(g_ended, (std::vector<std::string>{"dialogs", "cameras", "store"}));
}

TEST(StationContext, a_new_station_starts_empty_and_the_one_before_comes_back_after_it)
{
    StationContext outer;
    UserNS::getOrCreateUser(QStringLiteral("alice"));
    {
        StationContext inner;
        EXPECT_EQ(&StationContext::current(), &inner);
        EXPECT_TRUE(UserNS::getUsers().empty());
        UserNS::getOrCreateUser(QStringLiteral("bob"));
    }
    EXPECT_EQ(&StationContext::current(), &outer);
    ASSERT_EQ(UserNS::getUsers().size(), 1U);
    EXPECT_EQ(UserNS::getUsers().front()->LoginID(), QStringLiteral("alice"));
}

} // namespace
