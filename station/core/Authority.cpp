// SPDX-License-Identifier: MIT
#include "Authority.h"

#include "LangIds.h"
#include "LangStrNS.h"
#include "Logger.h"
#include "StationContext.h"

namespace
{

// The per-station state shared by login and unlock, reached through StationContext by its slot.
// Both windows feed one throttle, so wrong tries at either count together.
struct AuthState : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::Authority;
    UserNS::UserPtr current;
    std::function<void()> onLogin;
    LoginThrottle throttle;
};

AuthState &state()
{
    return StationContext::currentPart<AuthState>();
}

// Logs the failed login, drops the name from the registry and counts a failure. It always returns
// false, so callers can return its answer directly.
bool refuse(const QString &loginId)
{
    // The access log's answer does not matter here: the try fails either way.
    Logger::log(loginId, LangStrNS::getMessage(LangMessage::kLoginFailed));
    UserNS::removeUser(loginId);
    state().throttle.recordFailure();
    return false;
}

} // namespace

namespace Authority
{

void setLoginSucceededHandler(std::function<void()> handler)
{
    state().onLogin = std::move(handler);
}

Attempt beginLogin(const QString &loginId)
{
    Attempt attempt;
    attempt.loginId = loginId;
    // The wait is read before anything else. An empty ID or a waiting throttle returns with no
    // user looked up, so no account is touched while the throttle waits.
    attempt.waitMs = state().throttle.remainingWaitMs();
    if (loginId.isEmpty() || attempt.waitMs > 0)
        return attempt;
    attempt.user = UserNS::getUser(loginId, 0);
    if (attempt.user)
        attempt.check = attempt.user->passwordCheck();
    else
        UserNS::removeUser(loginId); // the look-up registered the unknown name
    return attempt;
}

bool finishLogin(const Attempt &attempt, bool passwordMatches)
{
    const QString &loginId = attempt.loginId;
    if (loginId.isEmpty())
        return false;
    const UserNS::UserPtr &user = attempt.user;
    if (!user || !passwordMatches)
        return refuse(loginId);

    AuthState &s = state();
    // A success clears the count of wrong passwords in a row.
    s.throttle.recordSuccess();
    s.current = user;
    // The role comes from the login name. "admin" gets role 1, the only role
    // checkMayChangePasswords accepts; "guest" gets role 2; any other name keeps the role it had.
    if (loginId == QLatin1String("admin"))
        user->Authority().setRole(1);
    else if (loginId == QLatin1String("guest"))
        user->Authority().setRole(2);

    // A log that cannot be written keeps the line for later and tells the operator; the login
    // goes on, since a full disk is just when the operator must get in.
    Logger::log(loginId, LangStrNS::getMessage(LangMessage::kLoginSucceeded));
    // The handler runs after the user is current and the line is logged, so it already sees
    // currentUser().
    if (s.onLogin)
        s.onLogin();
    return true;
}

bool login(const QString &loginId, const QString &password)
{
    const Attempt attempt = beginLogin(loginId);
    if (attempt.waitMs > 0)
        return false;
    // Here the slow check runs on the calling thread.
    return finishLogin(attempt, attempt.check.matches(password));
}

UserNS::UserPtr currentUser()
{
    return state().current;
}

void resetCurrentUser()
{
    state().current.reset();
    // Also clears the wrong-password count, so a test starts with no wait.
    state().throttle.recordSuccess();
}

Attempt beginUnlock()
{
    Attempt attempt;
    attempt.user = currentUser();
    attempt.waitMs = state().throttle.remainingWaitMs();
    // With no current user, loginId and check stay empty; finishUnlock then fails for want of a
    // user and logs under an empty ID.
    if (attempt.user) {
        attempt.loginId = attempt.user->LoginID();
        attempt.check = attempt.user->passwordCheck();
    }
    return attempt;
}

bool finishUnlock(const Attempt &attempt, bool passwordMatches)
{
    if (attempt.user && passwordMatches) {
        state().throttle.recordSuccess();
        return true;
    }
    // The fallback text is used when the language file has no text for this message.
    Logger::log(attempt.loginId, LangStrNS::getMessageOr(LangMessage::kUnlockFailed,
                                                         "Unlock failed: the password is wrong."));
    state().throttle.recordFailure();
    return false;
}

bool checkUnlock(const QString &typed)
{
    const Attempt attempt = beginUnlock();
    if (attempt.waitMs > 0)
        return false;
    return finishUnlock(attempt, attempt.check.matches(typed));
}

LoginThrottle &throttle()
{
    return state().throttle;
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
    case PasswordChange::NotStored:
        return LangMessage::kPasswordNotStored;
    case PasswordChange::Allowed:
    case PasswordChange::NoTarget:
        break;
    }
    // Allowed and NoTarget fall through to 0, so nothing is shown for them.
    return 0;
}

QString notStoredText()
{
    return LangStrNS::getMessageOr(LangMessage::kPasswordNotStored,
                                   "The new password could not be stored (the system is short of "
                                   "memory). The password was not changed.");
}

PasswordChange checkMayChangePasswords()
{
    const UserNS::UserPtr user = currentUser();
    // No user, or any role other than 1, is refused.
    if (!user || user->Authority().Role() != 1)
        return PasswordChange::NotAdministrator;
    return PasswordChange::Allowed;
}

PasswordChange checkOwnPassword(const QString &typed)
{
    if (checkMayChangePasswords() != PasswordChange::Allowed)
        return PasswordChange::NotAdministrator;
    // currentUser() is not null here, because checkMayChangePasswords has just passed.
    return currentUser()->checkPassword(typed) ? PasswordChange::Allowed
                                               : PasswordChange::WrongPassword;
}

PasswordChange changePassword(const QString &targetLoginId, const QString &newPassword,
                              const QString &newPasswordAgain)
{
    // The checks run in order: target, administrator, then the two typings. A mismatch is caught
    // before the look-up, so it never registers the target name.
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
    // When the hash cannot be made, the old password stays in place.
    if (!target->setPassword(newPassword))
        return PasswordChange::NotStored;
    return PasswordChange::Changed;
}

} // namespace Authority
