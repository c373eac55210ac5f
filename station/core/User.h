// SPDX-License-Identifier: MIT
#pragma once

#include "PasswordCheck.h"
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

    // The password is held only as its hash. False when it cannot be hashed (out of memory):
    // the password stays as it was.
    bool setPassword(const QString &password);
    bool checkPassword(const QString &password) const;
    // What checking a typed password needs, for a check on another thread.
    PasswordCheck passwordCheck() const;
    // The hash to store; a user still on its login name gets a fresh hash of it ("" when that
    // fails).
    QByteArray passwordHash() const;
    // A stored hash replaces the password; an empty one lets no password in.
    void setPasswordHash(const QByteArray &hash);

    UserAuthority &Authority() { return m_authority; }
    const UserAuthority &Authority() const { return m_authority; }

    bool load(const QString &fileName);
    bool save(const QString &fileName) const;

private:
    qint16 m_uid;
    QString m_loginId;
    QByteArray m_passwordHash;
    // A new account's password is its login name, hashed only if it is ever stored: looking an
    // account up costs no Argon2id run on the GUI thread.
    bool m_passwordIsLoginId = true;
    UserAuthority m_authority;
};
