// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QObject>

// One station per user. The first start listens on a per-user local socket; a later start
// connects to it, which asks the running station to come to the front, and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject *parent = nullptr);

    // "varnex-" and the user's id.
    static QString defaultServerName();

    // True when this process is the running station (it now listens); false when another one
    // runs and has been asked to come to the front.
    bool becomePrimary();

signals:
    // A later start asked this station to come to the front.
    void activationRequested();

private:
    void acceptConnections();

    QString m_serverName;
    QLocalServer m_server;
};
