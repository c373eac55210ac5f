// SPDX-License-Identifier: MIT
#pragma once

#include "User.h"

#include <memory>
#include <vector>

// The users held in memory, in the order they were first looked up. Lookups by login ID ignore
// letter case; passwords and the names "admin" and "guest" compare exactly.
namespace UserNS
{

using UserPtr = std::shared_ptr<User>;

const std::vector<UserPtr> &getUsers();
UserPtr findRegistered(const QString &loginId);
// Null for an empty name; the registered user of that name; otherwise a new registered user
// whose password is its name.
UserPtr getOrCreateUser(const QString &loginId);
// getOrCreateUser for "admin" and "guest"; null for any other name.
UserPtr getDefaultUser(const QString &loginId);
// The user as the configuration file knows it (UserDAO::findUser on the configuration file).
UserPtr getUser(const QString &loginId, qint16 uid);
// Both accounts looked up in the configuration file; the registry.
const std::vector<UserPtr> &loadAll();
void removeUser(const QString &loginId);
void clear();

} // namespace UserNS
