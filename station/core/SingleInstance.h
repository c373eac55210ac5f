// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QObject>

// One station per user. The first start listens on a local socket in a folder only the user
// can reach; a later start connects to it, which asks the running station to come to the front,
// and then ends. A station that still answers counts as running even when it is hung.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // A name without "/" is placed in channelFolder(); a path is taken as it is.
    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);

    // "varnex-" and the user's id.
    static QString defaultServerName();
    // The user's runtime folder (XDG_RUNTIME_DIR) when it is an absolute path to a folder of
    // the user's own that nobody else may enter; otherwise the station's data folder. Never the
    // shared temporary folder, where any local user could take the name first.
    static QString channelFolder();

    // The socket's path.
    QString serverPath() const { return m_serverPath; }

    // True when this process is the running station (it now listens); false when another one
    // runs and has been asked to come to the front.
    bool becomePrimary();

signals:
    // A later start asked this station to come to the front.
    void activationRequested();

private:
    void acceptConnections();

    QString m_serverPath;
    QLocalServer m_server;
};
