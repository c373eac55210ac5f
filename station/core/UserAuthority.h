// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// What an operator may do: role 1 administrator (may configure), 2 guest, 0 not yet logged in.
class UserAuthority
{
public:
    qint16 Role() const { return m_role; }
    void setRole(qint16 role) { m_role = role; }
    bool canConfigure() const { return m_role == 1; }

private:
    qint16 m_role = 0;
};
