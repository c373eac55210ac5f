// SPDX-License-Identifier: MIT
#include "User.h"

#include "PasswordHash.h"
#include "UserDAO.h"

User::User(const QString &loginId) : m_uid(uidFor(loginId)), m_loginId(loginId)
{
    setPassword(loginId);
}

qint16 User::uidFor(const QString &loginId)
{
    if (loginId == QLatin1String("admin"))
        return 1;
    if (loginId == QLatin1String("guest"))
        return 2;
    return 0;
}

void User::setPassword(const QString &password)
{
    m_passwordHash = PasswordHash::hash(password);
}

bool User::checkPassword(const QString &password) const
{
    return PasswordHash::verify(m_passwordHash, password);
}

bool User::load(const QString &fileName)
{
    return UserDAO::load(*this, fileName);
}

bool User::save(const QString &fileName) const
{
    return UserDAO::save(*this, fileName);
}
