// SPDX-License-Identifier: MIT
#include "DemoStation.h"

#include "AppPaths.h"
#include "AuthForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace
{
// After this deadline logIn stops waiting for the login window's answer.
constexpr int kLoginDeadlineMs = 20000;
} // namespace

DemoStation::DemoStation(const Setup &setup)
{
    // On failure no StationApp is made and the program folder is left as it was.
    m_valid = m_folder.isValid() && writeFolder(setup);
    if (!m_valid)
        return; // no station at all: it would read the real program folder
    // The program folder must point here before StationApp is built, because the station reads its
    // data from that folder.
    AppPaths::setProgramFolder(m_folder.path());
    // The single-instance name is this process's own, so a demo never meets the user's station.
    m_station = std::make_unique<StationApp>(
        QStringLiteral("varnex-demo-%1").arg(QCoreApplication::applicationPid()));
}

DemoStation::~DemoStation()
{
    // The station is destroyed while the program folder still points at the demo folder. The
    // folder is reset only when this constructor set it.
    m_station.reset();
    if (m_valid)
        AppPaths::setProgramFolder({});
}

bool DemoStation::writeFolder(const Setup &setup)
{
    const QString programs = QCoreApplication::applicationDirPath();
    QDir folder(m_folder.path());
    if (!folder.mkpath(QStringLiteral("etc")))
        return false;
    // Both files are taken from beside the running executable. The result of the skin link is not
    // checked, so a failed link does not make the station invalid.
    if (!QFile::copy(programs + QStringLiteral("/etc/lang_str.ini"),
                     folder.filePath(QStringLiteral("etc/lang_str.ini"))))
        return false;
    // The skin is read where it was built.
    QFile::link(programs + QStringLiteral("/image"), folder.filePath(QStringLiteral("image")));

    QFile config(folder.filePath(QStringLiteral("etc/config.dat")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream ini(&config);
    ini << "[App]\r\nVIEWER_LAYOUT=" << setup.layout << "\r\nMAX_NUM_OF_EVENT=" << setup.maxEvents
        << "\r\n";
    for (std::size_t i = 0; i < setup.ports.size(); ++i) {
        ini << "[Camera" << (i + 1) << "]\r\nIP=127.0.0.1\r\nPORT=" << setup.ports[i]
            << "\r\nLOGIN_ID=admin\r\nPASSWORD=admin\r\nMOTION_DETECTION="
            << (setup.motionDetection ? 1 : 0) << "\r\n";
        if (i < setup.streams.size() && setup.streams[i].kind != 0)
            ini << "CAMERA_KIND=" << setup.streams[i].kind
                << "\r\nSTREAM_ADDRESS=" << setup.streams[i].address << "\r\n";
    }
    // Flushes the text stream into the file, then the file itself. Both steps must succeed.
    ini.flush();
    return ini.status() == QTextStream::Ok && config.flush();
}

bool DemoStation::logIn(const QString &loginId, const QString &password)
{
    AuthForm *login = m_station ? m_station->authForm() : nullptr;
    if (login == nullptr || !login->isVisible())
        return false;
    login->loginIdField()->setText(loginId);
    login->passwordField()->setText(password);
    bool answered = false;
    QEventLoop loop;
    // The connection is made before the click, in case tryFinished comes during click(). In that
    // case answered is already true and the loop is skipped.
    QObject::connect(login, &AuthForm::tryFinished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    // The timer belongs to the loop, so it goes away with it. logIn returns true even when the
    // deadline passes without an answer.
    QTimer::singleShot(kLoginDeadlineMs, &loop, &QEventLoop::quit);
    login->loginButton()->click();
    if (!answered)
        loop.exec();
    return true;
}

void DemoStation::click(QWidget *widget)
{
    // Press and release are delivered directly with sendEvent, without the event queue, at the
    // widget's centre in both local and global coordinates. The release carries no held buttons.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}
