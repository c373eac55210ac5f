// SPDX-License-Identifier: MIT
#pragma once

#include "UserNS.h"

#include <functional>

// Login, the unlock check and the password change rules. GUI thread only.
namespace Authority
{

// What a successful login goes on with: show the main window, connect the cameras, start the
// timers. Set by the windows at start-up.
void setLoginSucceededHandler(std::function<void()> handler);

// Checks the login ID and password against the account, logs the attempt ("3M" on success, "4M"
// on failure) and makes the user current with its role. Fails for an empty login ID (nothing is
// logged), a wrong name or password (the name leaves the registry), or an access log that cannot
// be written.
bool login(const QString &loginId, const QString &password);

UserNS::UserPtr currentUser();
// Forgets the current user (tests; there is no logout).
void resetCurrentUser();

// The lock window's check: the typed text is the current user's password.
bool checkUnlock(const QString &typed);

enum class PasswordChange {
    Allowed,          // a check passed
    Changed,          // the password was set; show messages 15 and 18
    NoTarget,         // no user chosen: nothing to do
    NotAdministrator, // message 16
    WrongPassword,    // message 9
    Mismatch,         // message 14
};
// The message number to show for a result, or 0 for none.
qint16 messageFor(PasswordChange result);

// The steps of the configuration window's password change, in order: only an administrator may
// change passwords; they must first retype their own; the new password is typed twice.
PasswordChange checkMayChangePasswords();
PasswordChange checkOwnPassword(const QString &typed);
PasswordChange changePassword(const QString &targetLoginId, const QString &newPassword,
                              const QString &newPasswordAgain);

} // namespace Authority
