// SPDX-License-Identifier: MIT
#include "UserDAO.h"

#include "AppConfigNS.h"
#include "CoreLog.h"
#include "IniFile.h"
#include "PasswordHash.h"

namespace
{
QString sectionOf(const User &user)
{
    return QStringLiteral("User%1").arg(user.UID());
}
} // namespace

namespace UserDAO
{

bool load(User &user, const QString &fileName)
{
    IniFile document;
    AppConfigNS::readDocument(fileName, document);
    return load(user, document);
}

bool load(User &user, const IniFile &document)
{
    const QString section = sectionOf(user);
    if (document.text(section, QStringLiteral("LOGIN_ID"), QString(), 255).isEmpty())
        return false;
    const QString password = document.text(section, QStringLiteral("PASSWORD"), QString(), 255);
    if (PasswordHash::isHash(password))
        user.setPasswordHash(password.toLatin1());
    else if (!user.setPassword(password))
        user.setPasswordHash({}); // a password that cannot be held lets nobody in, never the name
    return true;
}

bool save(const User &user, const QString &fileName)
{
    return AppConfigNS::writeRecords(fileName,
                                     [&user](IniFile &document) { save(user, document); });
}

void save(const User &user, IniFile &document)
{
    const QByteArray hash = user.passwordHash();
    if (hash.isEmpty()) {
        // Out of memory while hashing: an empty PASSWORD would read back as an empty password,
        // so the section keeps what it held.
        qCWarning(lcCore) << "the password of" << user.LoginID() << "cannot be stored now";
        return;
    }
    const QString section = sectionOf(user);
    document.setText(section, QStringLiteral("LOGIN_ID"), user.LoginID());
    document.setText(section, QStringLiteral("PASSWORD"), QString::fromLatin1(hash));
}

UserNS::UserPtr findUser(const QString &loginId, qint16 uid, const QString &fileName)
{
    IniFile document;
    // The default accounts stand in for sections a readable file lacks, never for a file that
    // cannot be read: admin/admin would then open a station whose password was changed.
    if (!AppConfigNS::readDocument(fileName, document) && AppConfigNS::isUnreadable(fileName))
        return nullptr;
    return findUser(loginId, uid, document);
}

UserNS::UserPtr findUser(QString loginId, qint16 uid, const IniFile &document)
{
    if (uid == 0 && loginId.isEmpty())
        return nullptr;
    if (uid <= 0) {
        if (UserNS::UserPtr registered = UserNS::findRegistered(loginId))
            return registered;
    } else {
        for (const UserNS::UserPtr &user : UserNS::getUsers()) {
            if (user->UID() == uid)
                return user;
        }
        if (uid == 1)
            loginId = QStringLiteral("admin");
        else if (uid == 2)
            loginId = QStringLiteral("guest");
    }
    UserNS::UserPtr user = UserNS::getOrCreateUser(loginId);
    if (!user)
        return nullptr;
    if (!load(*user, document))
        return UserNS::getDefaultUser(loginId);
    return user;
}

const std::vector<UserNS::UserPtr> &loadAll(const QString &fileName)
{
    IniFile document;
    AppConfigNS::readDocument(fileName, document);
    findUser(QString(), 1, document);
    findUser(QString(), 2, document);
    return UserNS::getUsers();
}

} // namespace UserDAO
