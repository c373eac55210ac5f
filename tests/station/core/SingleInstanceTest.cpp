// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace
{

class SingleInstanceTest : public ::testing::Test
{
protected:
    int m_argc = 1;
    char m_arg0[16] = "core_tests";
    char *m_argv[2] = {m_arg0, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
    const QString m_name =
        QStringLiteral("varnex-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

// Runs the event loop until the station is asked to the front, or gives up after a bound.
bool waitForActivation(SingleInstance &station)
{
    QEventLoop loop;
    bool activated = false;
    QObject::connect(&station, &SingleInstance::activationRequested, &loop, [&] {
        activated = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return activated;
}

TEST_F(SingleInstanceTest, second_start_exits_and_brings_the_first_to_the_front)
{
    SingleInstance first(m_name);
    ASSERT_TRUE(first.becomePrimary());

    SingleInstance second(m_name);
    EXPECT_FALSE(second.becomePrimary());
    EXPECT_TRUE(waitForActivation(first));
}

TEST_F(SingleInstanceTest, start_after_the_first_ended_runs)
{
    {
        SingleInstance first(m_name);
        ASSERT_TRUE(first.becomePrimary());
    }
    SingleInstance next(m_name);
    EXPECT_TRUE(next.becomePrimary());
}

} // namespace
