// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// What checking a typed password against one account needs, copied from the account on the GUI
// thread. matches() reads only this copy, so the slow Argon2id verification can run on a worker
// thread while the account itself is changed or dropped.
class PasswordCheck
{
public:
    // Matches nothing (an unknown account).
    PasswordCheck() = default;
    // The stored Argon2id hash.
    static PasswordCheck ofHash(const QByteArray &hash);
    // An account that still has its login name as password: nothing secret to hash.
    static PasswordCheck ofLoginName(const QString &loginId);

    // A copy that shares no data with this one, for another thread.
    PasswordCheck detached() const;

    bool matches(const QString &typed) const;

private:
    QByteArray m_hash;
    QString m_loginName;
    bool m_isLoginName = false;
};
