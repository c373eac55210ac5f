// SPDX-License-Identifier: MIT
#pragma once

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Authority.h"
#include "CameraNS.h"
#include "DesktopOpener.h"
#include "EventLoopWait.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "PasswordHash.h"
#include "StationDialogs.h"
#include "StationTest.h"
#include "UserNS.h"
#include "ViewerNS.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Failures print texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A double click as the window system delivers one: press, release, double click, release.
inline void doubleClick(QWidget *widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

inline QString shippedLangFile()
{
    // The language file is taken relative to the test data folder, two levels up under etc.
    return QStringLiteral(VARNEX_TEST_DATA_DIR "/../../etc/lang_str.ini");
}

// Answers the station's questions in place of the operator and records what was asked.
class ScriptedDialogs : public StationDialogs
{
public:
    // Each vector keeps the calls in the order they came. The numeric entries are the message
    // numbers passed by the station.
    struct Log {
        std::vector<qint16> errors;
        std::vector<qint16> infos;
        std::vector<qint16> questions;
        std::vector<QString> texts;
        std::vector<QString> prompts;
        std::vector<QString> saveProposals; // the name proposed, then the filter
        std::vector<qint16> waiting;
        int waitingShown = 0; // shown and not yet hidden
    };
    // Fixed answers, returned each time the matching dialog is asked. By default every yes/no
    // question is answered yes.
    struct Answers {
        bool yes = true;
        QString folder;
        QString openFile;
        QString saveFile;
        // Each askText takes the next answer; an empty optional cancels.
        std::vector<std::optional<QString>> texts;
    };

    // Only references are held, so the log and the answers must outlive the dialogs. In the
    // fixtures both are members of the test.
    ScriptedDialogs(Log &log, Answers &answers) : m_log(log), m_answers(answers) {}

    void showError(QWidget *, qint16 number) override { m_log.errors.push_back(number); }
    void showInfo(QWidget *, qint16 number) override { m_log.infos.push_back(number); }
    bool askYesNo(QWidget *, qint16 number) override
    {
        m_log.questions.push_back(number);
        return m_answers.yes;
    }
    void showText(QWidget *, const QString &text) override { m_log.texts.push_back(text); }
    QString chooseFolder(QWidget *, const QString &, const QString &) override
    {
        return m_answers.folder;
    }
    QString openFileName(QWidget *, const QString &, const QString &) override
    {
        return m_answers.openFile;
    }
    // Entries are pushed in pairs: even indices are proposed names and odd indices are filters.
    QString saveFileName(QWidget *, const QString &proposed, const QString &filter) override
    {
        m_log.saveProposals.push_back(proposed);
        m_log.saveProposals.push_back(filter);
        return m_answers.saveFile;
    }
    // Answers are taken front to back. With texts {"a", nullopt}, the first call returns "a", the
    // second cancels, and every later call cancels with an empty string.
    QString askText(QWidget *, const QString &prompt, const QString &, bool,
                    bool *canceled) override
    {
        m_log.prompts.push_back(prompt);
        std::optional<QString> answer;
        if (!m_answers.texts.empty()) {
            answer = m_answers.texts.front();
            m_answers.texts.erase(m_answers.texts.begin());
        }
        // Callers may pass no cancel flag.
        if (canceled != nullptr) {
            *canceled = !answer.has_value();
        }
        return answer.value_or(QString());
    }

    void showWaiting(QWidget *, qint16 number) override
    {
        m_log.waiting.push_back(number);
        ++m_log.waitingShown;
    }
    // The count never goes below zero, so an extra hide is ignored.
    void hideWaiting() override
    {
        if (m_log.waitingShown > 0) {
            --m_log.waitingShown;
        }
    }

private:
    Log &m_log;
    Answers &m_answers;
};

// A fresh station for every test: its own program folder, no cameras, nobody logged in, the
// operator's answers scripted and the desktop's open requests captured.
class WindowsFixture : public StationTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The program folder is set before the data folder and language file paths are asked for.
        AppPaths::setProgramFolder(m_dir.path());
        resetStation();
        // The station reads its texts from its data folder.
        QDir().mkpath(AppPaths::dataFolder());
        // QFile::copy does not overwrite an existing file, which holds here because the folder is
        // new for each test.
        ASSERT_TRUE(QFile::copy(shippedLangFile(), AppPaths::langFile()));
        LangStrNS::setLangFile(AppPaths::langFile());
        PasswordHash::useMinimumCostForTests(true);
        StationDialogs::setInstance(std::make_unique<ScriptedDialogs>(m_asked, m_answers));
        // Every desktop open request is recorded in m_opened and reported as done, so nothing is
        // really opened.
        DesktopOpener::setHandler([this](const QUrl &url) {
            m_opened.push_back(url);
            return true;
        });
    }

    // The station is reset and dropped by the base class before the program folder is cleared and
    // the shipped language file is used again.
    void TearDown() override
    {
        resetStation();
        StationTest::TearDown();
        AppPaths::setProgramFolder({});
        LangStrNS::setLangFile(shippedLangFile());
    }

    // Called at both start and end, so a test that makes hashing fail, or that logs, leaves
    // nothing behind for the next.
    static void resetStation()
    {
        PasswordHash::failHashingForTests(false);
        Logger::reset();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
    {
        return testsupport::waitUntil(condition, timeoutMs);
    }

    // Each test gets its own temporary folder. SetUp asserts that the folder was created.
    QTemporaryDir m_dir;
    ScriptedDialogs::Log m_asked;
    ScriptedDialogs::Answers m_answers;
    std::vector<QUrl> m_opened;
};
