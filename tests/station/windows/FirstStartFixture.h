// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "DesktopOpener.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "PasswordHash.h"
#include "StationTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

#include <gtest/gtest.h>

// Every test gets a station of its own as a first start leaves it: a scratch program folder
// holding the real language file, the store initialised, nobody logged in; what would go to
// the desktop (a browser) is captured.
class FirstStartFixture : public StationTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        QDir().mkpath(AppPaths::dataFolder());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_LANG_FILE), AppPaths::langFile()));
        PasswordHash::useMinimumCostForTests(true);
        PasswordHash::failHashingForTests(false);
        Logger::reset();
        LangStrNS::setLangFile(AppPaths::langFile());
        ASSERT_TRUE(AppConfigNS::initialize());
        DesktopOpener::setHandler([this](const QUrl &url) {
            m_opened.push_back(url);
            return true;
        });
    }

    void TearDown() override
    {
        StationTest::TearDown();
        PasswordHash::failHashingForTests(false);
        Logger::reset();
        AppPaths::setProgramFolder({});
    }

    QStringList accessLogLines() const
    {
        QFile in(AppPaths::accessLogFile());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir m_dir;
    std::vector<QUrl> m_opened; // what would have been handed to the desktop
};
