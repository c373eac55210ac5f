// SPDX-License-Identifier: MIT
#include "UserNS.h"

#include "StationContext.h"
#include "UserDAO.h"

namespace
{
// The user list is kept as a part of the current StationContext, so each station context has a
// registry of its own, reached through the Users slot.
struct Users : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Users;
    std::vector<UserNS::UserPtr> users;
};

// Every function below reaches the users through this, so all of them act on the current station's
// list.
std::vector<UserNS::UserPtr> &registry()
{
    return StationContext::currentPart<Users>().users;
}
} // namespace

namespace UserNS
{

const std::vector<UserPtr> &getUsers()
{
    return registry();
}

UserPtr findRegistered(const QString &loginId)
{
    for (const UserPtr &user : registry()) {
        if (user->LoginID().compare(loginId, Qt::CaseInsensitive) == 0)
            return user;
    }
    return nullptr;
}

// A name already registered in any letter case returns that user, so "Admin" and "admin" share one
// entry. Only a new name is appended, which keeps the list in first-lookup order.
UserPtr getOrCreateUser(const QString &loginId)
{
    if (loginId.isEmpty())
        return nullptr;
    if (UserPtr user = findRegistered(loginId))
        return user;
    auto user = std::make_shared<User>(loginId);
    registry().push_back(user);
    return user;
}

UserPtr getDefaultUser(const QString &loginId)
{
    if (loginId != QLatin1String("admin") && loginId != QLatin1String("guest"))
        return nullptr;
    return getOrCreateUser(loginId);
}

UserPtr getUser(const QString &loginId, qint16 uid)
{
    return UserDAO::findUser(loginId, uid, QString());
}

const std::vector<UserPtr> &loadAll()
{
    return UserDAO::loadAll(QString());
}

void removeUser(const QString &loginId)
{
    // Every entry matching in any letter case is removed; an unknown name changes nothing.
    std::erase_if(registry(), [&](const UserPtr &user) {
        return user->LoginID().compare(loginId, Qt::CaseInsensitive) == 0;
    });
}

void clear()
{
    registry().clear();
}

} // namespace UserNS
