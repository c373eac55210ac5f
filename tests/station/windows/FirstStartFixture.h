// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "LangStrNS.h"
#include "PasswordHash.h"
#include "UserNS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets a station of its own as a first start leaves it: a scratch program folder
// holding the real language file, the store initialised, nobody logged in.
class FirstStartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        QDir().mkpath(AppPaths::dataFolder());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_LANG_FILE), AppPaths::langFile()));
        AppConfigNS::terminate();
        AppConfigNS::setRecordHooks({});
        UserNS::clear();
        Authority::resetCurrentUser();
        Authority::setLoginSucceededHandler({});
        PasswordHash::useMinimumCostForTests(true);
        LangStrNS::setLangFile(AppPaths::langFile());
        ASSERT_TRUE(AppConfigNS::initialize());
    }

    void TearDown() override
    {
        Authority::setLoginSucceededHandler({});
        AppConfigNS::terminate();
        UserNS::clear();
        Authority::resetCurrentUser();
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
};
