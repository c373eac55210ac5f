// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include <QFile>

// Texts stay UTF-8 bytes; the wide-character converters are not needed.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch; one translation unit uses them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <sodium.h>

#include <cstring>
#include <limits>

class SimpleIniDocument : public CSimpleIniA
{
public:
    SimpleIniDocument() : CSimpleIniA(/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ false)
    {
        // The station's own writer never put blanks around "=".
        SetSpaces(false);
    }
};

IniFile::IniFile() : m_ini(std::make_unique<SimpleIniDocument>()) {}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile &&) noexcept = default;
IniFile &IniFile::operator=(IniFile &&) noexcept = default;

bool IniFile::loadData(const char *data, std::size_t sizeBytes)
{
    m_ini->Reset();
    if (sizeBytes == 0)
        return true;
    return m_ini->LoadData(data, sizeBytes) >= 0;
}

bool IniFile::loadFile(const QString &path)
{
    m_ini->Reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    SecretBuffer bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size > 0 && file.read(reinterpret_cast<char *>(bytes.data()), size) != size)
        return false;
    return loadData(bytes.chars(), bytes.size());
}

QString IniFile::text(const QString &section, const QString &key, const QString &defaultValue,
                      int bufferChars) const
{
    const char *value =
        m_ini->GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (value == nullptr)
        return defaultValue;
    // The value ends at its first NUL already; the buffer keeps one place for the NUL.
    QString result = QString::fromUtf8(value);
    if (bufferChars > 0 && result.size() > bufferChars - 1) {
        result.truncate(bufferChars - 1);
        // A cut can end in blanks, which the file cannot keep at a value's end: drop them now so
        // the text reads back the same after a save.
        while (result.endsWith(QLatin1Char(' ')) || result.endsWith(QLatin1Char('\t')))
            result.chop(1);
    }
    return result;
}

qint64 IniFile::integer(const QString &section, const QString &key, qint64 defaultValue) const
{
    const char *value =
        m_ini->GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (value == nullptr)
        return defaultValue;
    const char *p = value;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 result = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        result = result > (kMax - digit) / 10 ? kMax : result * 10 + digit;
    }
    return negative ? -result : result;
}

bool IniFile::hasSection(const QString &section) const
{
    return m_ini->GetSection(section.toUtf8().constData()) != nullptr;
}

void IniFile::setText(const QString &section, const QString &key, const QString &value)
{
    m_ini->SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                    value.toUtf8().constData());
}

void IniFile::setInteger(const QString &section, const QString &key, qint64 value)
{
    setText(section, key, QString::number(value));
}

SecretBuffer IniFile::toData() const
{
    std::string text;
    m_ini->Save(text, /*addSignature*/ false);
    SecretBuffer out(text.size());
    if (!text.empty())
        std::memcpy(out.data(), text.data(), text.size());
    sodium_memzero(text.data(), text.size());
    return out;
}
