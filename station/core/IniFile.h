// SPDX-License-Identifier: MIT
#pragma once

#include "SecretBuffer.h"

#include <QString>

#include <memory>

class SimpleIniDocument;

// One INI document in memory, with the reading rules the station's files rely on: section and
// key names ignore letter case, a text is read into a buffer of fixed length and cut at its first
// NUL, an integer is the value's leading decimal digits, and writing a key keeps every other
// section and key where it was (new ones go to the end). Texts are UTF-8 on disk.
class IniFile
{
public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;
    IniFile(IniFile &&) noexcept;
    IniFile &operator=(IniFile &&) noexcept;

    // Replaces the document with the INI text. False only when the text cannot be parsed at all.
    bool loadData(const char *data, std::size_t sizeBytes);
    // Replaces the document with the file's text. A missing or unreadable file gives false and
    // an empty document.
    bool loadFile(const QString &path);

    // The value cut as a buffer of bufferChars characters would cut it (at most bufferChars - 1
    // characters), or defaultValue when the key is missing.
    QString text(const QString &section, const QString &key, const QString &defaultValue,
                 int bufferChars) const;
    // The value's leading decimal integer (after blanks, with an optional sign); a value without
    // digits reads 0 and a missing key reads defaultValue. Values too large for 64 bits saturate,
    // so every range check on the result still fails them.
    qint64 integer(const QString &section, const QString &key, qint64 defaultValue) const;
    bool hasSection(const QString &section) const;

    void setText(const QString &section, const QString &key, const QString &value);
    void setInteger(const QString &section, const QString &key, qint64 value);

    // The whole document as INI text; it may hold secrets, so it comes in a wiping buffer.
    SecretBuffer toData() const;

private:
    std::unique_ptr<SimpleIniDocument> m_ini;
};
