// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "CameraNS.h"
#include "FileSysUtil.h"
#include "LangStrNS.h"
#include "RecordingIndex.h"
#include "StationClock.h"
#include "StationTest.h"
#include "UserNS.h"
#include "ViewerNS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh station for every test (see StationTest): its own program folder, no cameras, no
// viewers, the system clock and the real file-system query.
class StationFixture : public StationTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        QDir().mkpath(AppPaths::dataFolder());
        QFile lang(AppPaths::langFile());
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[Default]\n1S=Camera\n4S=Motion Detected\n23M=Low free disk space\n");
        lang.close();
        LangStrNS::setLangFile(AppPaths::langFile());
    }

    void TearDown() override
    {
        StationTest::TearDown();
        AppPaths::setProgramFolder({});
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};
