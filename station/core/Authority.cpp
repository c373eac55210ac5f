// SPDX-License-Identifier: MIT
#include "Authority.h"

#include "LangStrNS.h"
#include "Logger.h"

namespace
{

struct AuthState {
    UserNS::UserPtr current;
    std::function<void()> onLogin;
};

AuthState &state()
{
    static AuthState s;
    return s;
}

bool refuse(const QString &loginId)
{
    Logger::log(loginId, LangStrNS::getMessage(4));
    UserNS::removeUser(loginId);
    return false;
}

} // namespace

namespace Authority
{

void setLoginSucceededHandler(std::function<void()> handler)
{
    state().onLogin = std::move(handler);
}

bool login(const QString &loginId, const QString &password)
{
    if (loginId.isEmpty())
        return false;
    const UserNS::UserPtr user = UserNS::getUser(loginId, 0);
    if (!user || !user->checkPassword(password))
        return refuse(loginId);

    AuthState &s = state();
    const UserNS::UserPtr previous = s.current;
    s.current = user;
    if (loginId == QLatin1String("admin"))
        user->Authority().setRole(1);
    else if (loginId == QLatin1String("guest"))
        user->Authority().setRole(2);

    // A login that cannot be recorded does not happen.
    if (!Logger::log(loginId, LangStrNS::getMessage(3))) {
        s.current = previous;
        return refuse(loginId);
    }
    if (s.onLogin)
        s.onLogin();
    return true;
}

UserNS::UserPtr currentUser()
{
    return state().current;
}

void resetCurrentUser()
{
    state().current.reset();
}

bool checkUnlock(const QString &typed)
{
    const UserNS::UserPtr user = currentUser();
    return user && user->checkPassword(typed);
}

qint16 messageFor(PasswordChange result)
{
    switch (result) {
    case PasswordChange::Changed:
        return 15;
    case PasswordChange::NotAdministrator:
        return 16;
    case PasswordChange::WrongPassword:
        return 9;
    case PasswordChange::Mismatch:
        return 14;
    case PasswordChange::Allowed:
    case PasswordChange::NoTarget:
        break;
    }
    return 0;
}

PasswordChange checkMayChangePasswords()
{
    const UserNS::UserPtr user = currentUser();
    if (!user || user->Authority().Role() != 1)
        return PasswordChange::NotAdministrator;
    return PasswordChange::Allowed;
}

PasswordChange checkOwnPassword(const QString &typed)
{
    if (checkMayChangePasswords() != PasswordChange::Allowed)
        return PasswordChange::NotAdministrator;
    return currentUser()->checkPassword(typed) ? PasswordChange::Allowed
                                               : PasswordChange::WrongPassword;
}

PasswordChange changePassword(const QString &targetLoginId, const QString &newPassword,
                              const QString &newPasswordAgain)
{
    if (targetLoginId.isEmpty())
        return PasswordChange::NoTarget;
    if (checkMayChangePasswords() != PasswordChange::Allowed)
        return PasswordChange::NotAdministrator;
    if (newPassword != newPasswordAgain)
        return PasswordChange::Mismatch;
    const UserNS::UserPtr target = UserNS::getUser(targetLoginId, 0);
    if (!target) {
        UserNS::removeUser(targetLoginId); // the look-up registered the unknown name
        return PasswordChange::NoTarget;
    }
    target->setPassword(newPassword);
    return PasswordChange::Changed;
}

} // namespace Authority
