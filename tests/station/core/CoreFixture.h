// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "PasswordHash.h"
#include "StationTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets its own program folder and a station as a fresh process has it.
class CoreFixture : public StationTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        PasswordHash::useMinimumCostForTests(true);
        PasswordHash::failHashingForTests(false);
        Logger::reset();
        LangStrNS::setLangFile(AppPaths::langFile());
    }

    void TearDown() override
    {
        StationTest::TearDown();
        PasswordHash::failHashingForTests(false);
        Logger::reset();
        AppPaths::setProgramFolder({});
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // A station that has started: data folder, key and hold in place.
    void startStation() { ASSERT_TRUE(AppConfigNS::initialize()); }

    QTemporaryDir m_dir;
};
