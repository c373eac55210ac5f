// SPDX-License-Identifier: MIT
#include "PasswordCheck.h"

#include "PasswordHash.h"

PasswordCheck PasswordCheck::ofHash(const QByteArray &hash)
{
    PasswordCheck check;
    // A deep copy: the worker holding it shares no reference count with the GUI thread.
    check.m_hash = QByteArray(hash.constData(), hash.size());
    return check;
}

PasswordCheck PasswordCheck::ofLoginName(const QString &loginId)
{
    PasswordCheck check;
    check.m_loginName = QString(loginId.constData(), loginId.size());
    check.m_isLoginName = !loginId.isEmpty();
    return check;
}

PasswordCheck PasswordCheck::detached() const
{
    return m_isLoginName ? ofLoginName(m_loginName) : ofHash(m_hash);
}

bool PasswordCheck::matches(const QString &typed) const
{
    if (m_isLoginName)
        return typed == m_loginName;
    return PasswordHash::verify(m_hash, typed);
}
