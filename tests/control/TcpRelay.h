// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

// A loopback relay between a client and a camera that can drop the connections it carries, as
// a network or a camera's reboot does, while the camera itself stays up. Runs on the thread
// that made it, which must run its event loop (the tests' waits do).
class TcpRelay : public QObject
{
public:
    explicit TcpRelay(uint16_t cameraPort) : m_cameraPort(cameraPort)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    uint16_t port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

    // Resets every connection carried so far: the client sees its connection broken.
    void dropAll()
    {
        for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            ++m_connections;
            client->setParent(this);
            auto *camera = new QTcpSocket(this);
            camera->connectToHost(QHostAddress::LocalHost, m_cameraPort);
            forward(client, camera);
            forward(camera, client);
        }
    }
    void forward(QTcpSocket *from, QTcpSocket *to)
    {
        QObject::connect(from, &QTcpSocket::readyRead, to,
                         [from, to] { to->write(from->readAll()); });
        QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    }

    QTcpServer m_server;
    uint16_t m_cameraPort;
    int m_connections = 0;
};
