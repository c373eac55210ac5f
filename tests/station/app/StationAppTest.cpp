// SPDX-License-Identifier: MIT
#include "StationApp.h"
#include "AppPaths.h"
#include "FfprobeFrames.h"
#include "LangStrNS.h"
#include "OperatorNotice.h"
#include "SimCamera.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>

namespace
{

// Runs the event loop until the condition holds or the deadline passes; the loop sleeps
// between looks, leaving the processor to the station under test.
bool waitFor(const std::function<bool()> &condition, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class RecordedNotice : public OperatorNotice
{
public:
    void showError(const QString &text) override { errors << text; }
    void showInfo(const QString &text) override { infos << text; }
    QStringList errors;
    QStringList infos;
};

// A station folder of its own: the shipped language file, the built skin and a configuration
// written afresh.
class StationFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("etc")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_LANG_FILE), path("etc/lang_str.ini")));
        QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/image"),
                    path("image"));
    }

    QString path(const char *relative) const
    {
        return m_folder.path() + QLatin1Char('/') + QLatin1String(relative);
    }

    bool writeConfig(const QByteArray &text) const
    {
        QFile config(path("etc/config.dat"));
        return config.open(QIODevice::WriteOnly) && config.write(text) == text.size();
    }

    QTemporaryDir m_folder;
};

using StationAppStart = StationFolder;

TEST_F(StationAppStart, a_second_start_says_another_station_runs_and_fails)
{
    AppPaths::setProgramFolder(m_folder.path());
    const QString channel = path("station.socket");
    QLocalServer running; // answers like a station, hung or not
    ASSERT_TRUE(running.listen(channel));
    int status = 0;
    RecordedNotice notice;
    {
        StationApp station(channel);
        OperatorNotice::install(&notice);
        status = station.run();
    }
    OperatorNotice::install(nullptr);
    AppPaths::setProgramFolder({});

    EXPECT_NE(status, 0);
    ASSERT_EQ(notice.errors.size(), 1);
    EXPECT_EQ(notice.errors.front(), LangStrNS::getMessage(102));
    EXPECT_TRUE(notice.errors.front().startsWith(QStringLiteral("Another station")));
    EXPECT_FALSE(QFile::exists(path("etc/config.dat"))); // the configuration was not touched
}

// What a stopped station left in a folder: files in progress and finished recordings.
struct Leftovers {
    QStringList partFiles;
    QStringList aviFiles;
};

Leftovers leftoversIn(const QString &folder)
{
    Leftovers found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QStringLiteral(".part")) || file.endsWith(QStringLiteral(".part.aux")))
            found.partFiles << file;
        else if (file.endsWith(QStringLiteral(".avi")))
            found.aviFiles << file;
    }
    return found;
}

struct StopCase {
    const char *name;
    int signalNumber;
    bool locked; // the operator locked the station and left
};

std::ostream &operator<<(std::ostream &os, const StopCase &c)
{
    return os << c.name;
}

class StationAppStop : public StationFolder, public ::testing::WithParamInterface<StopCase>
{
protected:
    void SetUp() override
    {
        StationFolder::SetUp();
        // The camera's port is chosen now and served only once the station has been started:
        // a process that forks while it runs threads of its own cannot be checked for races.
        QTcpServer reserve;
        ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost));
        m_port = reserve.serverPort();
        reserve.close();
        // One camera recording from the moment it connects, into files far longer than the
        // test: a file is in progress whenever the stop comes.
        ASSERT_TRUE(writeConfig(
            QByteArray("[App]\r\nVIEWER_LAYOUT=4\r\n[Camera1]\r\nIP=127.0.0.1\r\nPORT=") +
            QByteArray::number(m_port) +
            "\r\nLOGIN_ID=admin\r\nPASSWORD=admin\r\nVIDEO_PATH=" + path("video1").toUtf8() +
            "\r\nVIDEO_NUMBER_OF_FRAME=5000\r\nSNAPSHOT_PATH=" + path("snap1").toUtf8() +
            "\r\nAUTO_RECORDING=1\r\n"));
    }

    // The simulated camera on the chosen port.
    bool startCamera()
    {
        vxsim::CameraConfig config;
        config.admin = {"admin", "admin"};
        config.frameRate = 10;
        m_camera = std::make_unique<vxsim::SimCamera>(config);
        return m_camera->start(m_port);
    }

    void TearDown() override
    {
        if (m_station.state() != QProcess::NotRunning) {
            m_station.kill();
            m_station.waitForFinished(10000);
        }
        m_camera.reset();
    }

    quint16 m_port = 0;
    std::unique_ptr<vxsim::SimCamera> m_camera;
    QProcess m_station;
};

TEST_P(StationAppStop, finishes_every_recording_and_ends)
{
    const StopCase &c = GetParam();
    QStringList arguments{m_folder.path()};
    if (c.locked)
        arguments << QStringLiteral("--lock");
    m_station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_station.start(QCoreApplication::applicationDirPath() + QStringLiteral("/station_stop_child"),
                    arguments);
    ASSERT_TRUE(m_station.waitForStarted(10000));
    ASSERT_TRUE(startCamera());
    QByteArray out;
    ASSERT_TRUE(waitFor(
        [&] {
            out += m_station.readAllStandardOutput();
            return out.contains("ready") || m_station.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(out.contains("ready")) << out.constData();
    // A film in progress with pictures in it.
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList parts = leftoversIn(path("video1")).partFiles;
            return std::any_of(parts.begin(), parts.end(), [](const QString &file) {
                return file.endsWith(QStringLiteral(".part")) && QFileInfo(file).size() > 20000;
            });
        },
        60000));

    ASSERT_EQ(::kill(pid_t(m_station.processId()), c.signalNumber), 0);

    ASSERT_TRUE(waitFor([&] { return m_station.state() == QProcess::NotRunning; },
                        StopSignals::kDefaultBoundSeconds * 1000 + 20000));
    EXPECT_EQ(m_station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_station.exitCode(), 0); // closed in order, not ended by the bound
    const Leftovers left = leftoversIn(m_folder.path());
    EXPECT_TRUE(left.partFiles.isEmpty()) << left.partFiles.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(left.aviFiles.size(), 1);
    EXPECT_GT(testsupport::framesFfprobeReads(left.aviFiles.front()), 0) << left.aviFiles.front().toStdString();
    // The exit button's path: the exit line of the access log.
    QFile log(path("access.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Application closed"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StationAppStop,
                         ::testing::Values(StopCase{"term_while_watching", SIGTERM, false},
                                           StopCase{"term_while_locked", SIGTERM, true},
                                           StopCase{"hang_up_while_locked", SIGHUP, true}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
