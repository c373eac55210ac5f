// SPDX-License-Identifier: MIT
// The main of every test program that needs Qt's event loop: a QApplication where the code under
// test has widgets (VARNEX_TEST_WIDGETS), a QCoreApplication elsewhere.
#ifdef VARNEX_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs the program outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Controls keep their audio cookies under the configuration folder: keep it private.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A death test's child starts the program afresh rather than forking a process with threads.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
