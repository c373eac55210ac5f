// SPDX-License-Identifier: MIT
#include "User.h"

#include "PasswordHash.h"
#include "UserDAO.h"

// The UID is fixed from the login name at construction and never changes.
User::User(const QString &loginId) : m_uid(uidFor(loginId)), m_loginId(loginId) {}

// Exact, case-sensitive comparisons: "Admin" gets 0.
qint16 User::uidFor(const QString &loginId)
{
    if (loginId == QLatin1String("admin"))
        return 1;
    if (loginId == QLatin1String("guest"))
        return 2;
    return 0;
}

bool User::setPassword(const QString &password)
{
    // Runs Argon2id on the calling thread.
    const QByteArray hash = PasswordHash::hash(password);
    // On failure neither the stored hash nor the login-name flag changes.
    if (hash.isEmpty())
        return false;
    setPasswordHash(hash);
    return true;
}

bool User::checkPassword(const QString &password) const
{
    // Goes through the same PasswordCheck a worker would use, so both checks agree.
    return passwordCheck().matches(password);
}

PasswordCheck User::passwordCheck() const
{
    // A login-name account is checked by plain text equality, with no Argon2id run.
    return m_passwordIsLoginId ? PasswordCheck::ofLoginName(m_loginId)
                               : PasswordCheck::ofHash(m_passwordHash);
}

QByteArray User::passwordHash() const
{
    // Each call on a login-name account hashes again with a fresh random salt, so two calls return
    // different texts that both verify the login name.
    return m_passwordIsLoginId ? PasswordHash::hash(m_loginId) : m_passwordHash;
}

void User::setPasswordHash(const QByteArray &hash)
{
    // Clearing the flag means an empty hash then matches no password, not even the login name.
    m_passwordHash = hash;
    m_passwordIsLoginId = false;
}

bool User::load(const QString &fileName)
{
    // Loading and saving are handed to UserDAO.
    return UserDAO::load(*this, fileName);
}

bool User::save(const QString &fileName) const
{
    return UserDAO::save(*this, fileName);
}
