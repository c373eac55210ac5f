// SPDX-License-Identifier: MIT
#include "LangStrNS.h"

#include "IniFile.h"

#include <QHash>

namespace
{

// Two caches, one per suffix, because a text and a message may share a number.
struct LangState {
    QString path;
    QHash<qint16, QString> strings;
    QHash<qint16, QString> messages;
};

LangState &state()
{
    // This is a function-local static, built on the first call, so it does not depend on the order
    // in which files are initialized.
    static LangState s;
    return s;
}

// Each miss reloads and parses the whole file. Only non-empty results are cached, so a missing key
// is read from disk again on every call.
QString lookUp(QHash<qint16, QString> &cache, qint16 number, QChar suffix, int bufferChars)
{
    const auto hit = cache.constFind(number);
    if (hit != cache.constEnd())
        return *hit;
    IniFile file;
    if (!file.loadFile(state().path))
        return QString();
    const QString text = file.text(QStringLiteral("Default"), QString::number(number) + suffix,
                                   QString(), bufferChars);
    if (!text.isEmpty())
        cache.insert(number, text);
    return text;
}

} // namespace

namespace LangStrNS
{

void setLangFile(const QString &path)
{
    LangState &s = state();
    s.path = path;
    s.strings.clear();
    s.messages.clear();
}

QString langFile()
{
    return state().path;
}

QString getString(qint16 number)
{
    return lookUp(state().strings, number, QLatin1Char('S'), 128);
}

QString getMessage(qint16 number)
{
    return lookUp(state().messages, number, QLatin1Char('M'), 1024);
}

QString getMessageOr(qint16 number, const char *fallback)
{
    // An empty text from the file, whether the key is missing or blank, gives the fallback.
    const QString text = getMessage(number);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace LangStrNS
