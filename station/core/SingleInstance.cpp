// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include "CoreLog.h"

#include <QLocalSocket>

#include <unistd.h>

namespace
{
constexpr int kConnectTimeoutMs = 1000;
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

QString SingleInstance::defaultServerName()
{
    return QStringLiteral("varnex-%1").arg(::getuid());
}

bool SingleInstance::becomePrimary()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        probe.write("raise\n");
        probe.waitForBytesWritten(kConnectTimeoutMs);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket file left by a station that crashed is in the way of listening.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_serverName))
        qCWarning(lcCore) << "single-instance channel unavailable:" << m_server.errorString();
    return true;
}

void SingleInstance::acceptConnections()
{
    // A wake-up may stand for several starts; one raise answers them all.
    bool any = false;
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        any = true;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
    if (any)
        emit activationRequested();
}
