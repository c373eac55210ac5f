// SPDX-License-Identifier: MIT
#pragma once

#include "LoginThrottle.h"
#include "PasswordCheck.h"
#include "UserNS.h"

#include <functional>

// Login, the unlock check and the password change rules. GUI thread only, except
// PasswordCheck::matches, which may run on a worker.
namespace Authority
{

// What a successful login goes on with: show the main window, connect the cameras, start the
// timers. Set by the windows at start-up.
void setLoginSucceededHandler(std::function<void()> handler);

// One try at the login or lock window, in three steps so that the slow password check can run
// off the GUI thread: begin (GUI thread) looks the account up and copies what the check needs;
// check.matches(typed) (any thread); finish (GUI thread) acts on the answer.
struct Attempt {
    QString loginId;
    UserNS::UserPtr user;
    PasswordCheck check;
    // Set when the try must not be checked yet: wrong passwords in a row (LoginThrottle).
    qint64 waitMs = 0;
};

Attempt beginLogin(const QString &loginId);
// A right password makes the user current with its role, logs "3M" and runs the success
// handler; a wrong one (or an unknown name) logs "4M" and drops the name from the registry; an
// empty login ID fails and logs nothing. An access log that cannot be written does not stop a
// login: its lines wait for the log (see Logger).
bool finishLogin(const Attempt &attempt, bool passwordMatches);
// The three steps at once (tests, and callers for whom a short wait does not matter). False
// without a check while the throttle makes tries wait.
bool login(const QString &loginId, const QString &password);

UserNS::UserPtr currentUser();
// Forgets the current user and the wrong passwords counted (tests; there is no logout).
void resetCurrentUser();

// The lock window's check: the typed text is the current user's password. A wrong one is
// written to the access log as a failed login is, and counts for the throttle.
Attempt beginUnlock();
bool finishUnlock(const Attempt &attempt, bool passwordMatches);
bool checkUnlock(const QString &typed);

// Wrong passwords at the login and lock windows, in a row.
LoginThrottle &throttle();

enum class PasswordChange {
    Allowed,          // a check passed
    Changed,          // the password was set; show messages 15 and 18
    NoTarget,         // no user chosen: nothing to do
    NotAdministrator, // message 16
    WrongPassword,    // message 9
    Mismatch,         // message 14
    NotStored,        // the new password could not be hashed: the old one stays
};
// The message number to show for a result, or 0 for none.
qint16 messageFor(PasswordChange result);
// The text of a NotStored result.
QString notStoredText();

// The steps of the configuration window's password change, in order: only an administrator may
// change passwords; they must first retype their own; the new password is typed twice.
PasswordChange checkMayChangePasswords();
PasswordChange checkOwnPassword(const QString &typed);
PasswordChange changePassword(const QString &targetLoginId, const QString &newPassword,
                              const QString &newPasswordAgain);

} // namespace Authority
