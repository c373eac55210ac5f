// SPDX-License-Identifier: MIT
#pragma once

#include "StationContext.h"

#include <gtest/gtest.h>

#include <optional>

// The base of every station test: each test runs on a station state of its own, created before
// SetUp and dropped at TearDown (or earlier by dropStation), so nothing is reset by hand and no
// list of registries is kept in step. A fixture that overrides TearDown calls this one first.
class StationTest : public ::testing::Test
{
protected:
    StationContext &context() { return *m_station; }

    // Ends the test's station now: its workers stop and its files are let go, before the test
    // removes its folders.
    void dropStation() { m_station.reset(); }

    // A fresh start within a test: this station ends and a new one begins.
    void restartStation()
    {
        m_station.reset();
        m_station.emplace();
    }

    void TearDown() override { dropStation(); }

private:
    std::optional<StationContext> m_station{std::in_place};
};
