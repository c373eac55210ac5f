// SPDX-License-Identifier: MIT
#pragma once

#include "UserAuthority.h"

#include <QByteArray>
#include <QString>

// An operator account. UID 1 is "admin", 2 "guest", 0 any other name; it also numbers the
// account's configuration section. A new user's password is its login name until the
// configuration says otherwise.
class User
{
public:
    explicit User(const QString &loginId);

    static qint16 uidFor(const QString &loginId);

    qint16 UID() const { return m_uid; }
    qint16 Num() const { return m_uid; }
    const QString &LoginID() const { return m_loginId; }

    // The password is held only as its hash.
    void setPassword(const QString &password);
    bool checkPassword(const QString &password) const;
    const QByteArray &passwordHash() const { return m_passwordHash; }
    void setPasswordHash(const QByteArray &hash) { m_passwordHash = hash; }

    UserAuthority &Authority() { return m_authority; }
    const UserAuthority &Authority() const { return m_authority; }

    bool load(const QString &fileName);
    bool save(const QString &fileName) const;

private:
    qint16 m_uid;
    QString m_loginId;
    QByteArray m_passwordHash;
    UserAuthority m_authority;
};
