// SPDX-License-Identifier: MIT
// The windows are widgets: their tests need a QApplication (offscreen under CTest).
#include "LangStrNS.h"

#include <QApplication>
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
    QApplication app(argc, argv);
    // The captions and messages of the shipped language file.
    LangStrNS::setLangFile(QStringLiteral(VARNEX_TEST_DATA_DIR "/../../etc/lang_str.ini"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
