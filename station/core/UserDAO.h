// SPDX-License-Identifier: MIT
#pragma once

#include "UserNS.h"

class IniFile;

// The users' records in the configuration file: section "User" + UID with LOGIN_ID and PASSWORD
// (the password's hash). An empty file name means the configuration file. A section without a
// LOGIN_ID counts as absent.
namespace UserDAO
{

// True when the user's section exists; the password is then taken from it. A plain password met
// in a file (a hand-made or old plain export) is accepted and held hashed from then on.
bool load(User &user, const QString &fileName);
bool load(User &user, const IniFile &document);
// Aimed at the configuration file while the station holds it, this writes nothing (the full
// save of the store writes users); the result is then still true.
bool save(const User &user, const QString &fileName);
void save(const User &user, IniFile &document);

// Null, with no default account, when the file holds a configuration that cannot be read.
UserNS::UserPtr findUser(const QString &loginId, qint16 uid, const QString &fileName);
UserNS::UserPtr findUser(QString loginId, qint16 uid, const IniFile &document);
// Looks both accounts up in the file (read and decrypted once); users already registered are
// not reloaded. Returns the registry.
const std::vector<UserNS::UserPtr> &loadAll(const QString &fileName);

} // namespace UserDAO
