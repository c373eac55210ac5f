// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include "AppPaths.h"
#include "CoreLog.h"

#include <QDir>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bounds both the connect and the write; a connection not made within this time counts as no
// station running.
constexpr int kConnectTimeoutMs = 1000;

// Passes only an absolute path that stat finds as a folder owned by this user with no group or
// other permission bits; an unset or empty variable fails the first test.
bool isPrivateFolderOfMine(const QByteArray &path)
{
    struct stat info {
    };
    if (!path.startsWith('/') || ::stat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverPath(serverName.contains(QLatin1Char('/'))
                                        ? serverName
                                        : channelFolder() + QLatin1Char('/') + serverName)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

QString SingleInstance::defaultServerName()
{
    // Example: user id 1000 gives "varnex-1000", so each user gets a name of their own.
    return QStringLiteral("varnex-%1").arg(::getuid());
}

QString SingleInstance::channelFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolderOfMine(runtime))
        return QDir::cleanPath(QString::fromLocal8Bit(runtime));
    // Fallback folder; mkpath's result is not checked, and a folder that cannot be made shows up
    // later as a logged listen failure.
    const QString data = AppPaths::dataFolder();
    QDir().mkpath(data);
    return data;
}

bool SingleInstance::becomePrimary()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverPath);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        // The text is sent, but acceptConnections() reads nothing: any connection counts as a
        // request to come forward.
        probe.write("raise\n");
        probe.waitForBytesWritten(kConnectTimeoutMs);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket file left by a station that crashed is in the way of listening.
    QLocalServer::removeServer(m_serverPath);
    // The socket is made accessible to this user only.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen still answers true: this process runs as the station, but later starts
    // cannot reach it.
    if (!m_server.listen(m_serverPath))
        qCWarning(lcCore) << "single-instance channel unavailable:" << m_server.errorString();
    return true;
}

void SingleInstance::acceptConnections()
{
    // A wake-up may stand for several starts; one raise answers them all.
    bool any = false;
    // Drains every pending connection; each one is only closed, never read.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        any = true;
        // The socket deletes itself once the disconnect completes.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
    // One signal per wake-up, however many connections came in.
    if (any)
        emit activationRequested();
}
