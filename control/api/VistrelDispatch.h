// SPDX-License-Identifier: MIT
#pragma once

// Late-bound access to IVistrel by member name, the way a scripting host reaches a control:
// values and arguments as texts, results as VResult plus an output text. Used by the test
// container and by tests that drive the control from tables. Header only.

#include "IVistrel.h"

#include <QStringList>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlin
{

struct VistrelMember {
    using Getter = std::function<VResult(IVistrel &, QString *)>;
    using Putter = std::function<VResult(IVistrel &, const QString &)>;
    using Caller = std::function<VResult(IVistrel &, const QStringList &, QString *)>;

    const char *name;
    int32_t dispid;
    Getter get;  // empty for methods and put-only properties
    Putter put;  // empty for methods
    Caller call; // empty for properties
    int argCount = 0;
    // As declared: a property's value type ("int32_t"), a method's parameter list in brackets.
    const char *parameters = "";
};

namespace dispatch_detail
{

// Integers as decimal, colours also as 0x-hex; a text that is no number is a type mismatch.
inline bool toInt(const QString &text, int32_t *value)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? t.mid(2).toLongLong(&ok, 16)
                            : t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

inline VResult typeMismatch()
{
    return VResult::error(QStringLiteral("Type mismatch"));
}

// How a parameter of each type travels as text. An input takes the next argument text; an
// output hands the member a value of its own and shows it afterwards.
template <typename T> struct TextArg;

template <> struct TextArg<const QString &> {
    static constexpr bool kInput = true;
    QString value;
    bool read(const QString &text)
    {
        value = text;
        return true;
    }
    const QString &pass() const { return value; }
};

template <> struct TextArg<int32_t> {
    static constexpr bool kInput = true;
    int32_t value = 0;
    bool read(const QString &text) { return toInt(text, &value); }
    int32_t pass() const { return value; }
};

// OLE colours: read like integers, shown as 0x-hex.
template <> struct TextArg<uint32_t> {
    static constexpr bool kInput = true;
    uint32_t value = 0;
    bool read(const QString &text)
    {
        int32_t v = 0;
        if (!toInt(text, &v))
            return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    uint32_t pass() const { return value; }
};

template <> struct TextArg<QString *> {
    static constexpr bool kInput = false;
    QString value;
    QString *pass() { return &value; }
    void show(QStringList *shown) const { shown->append(value); }
};

template <> struct TextArg<int32_t *> {
    static constexpr bool kInput = false;
    int32_t value = 0;
    int32_t *pass() { return &value; }
    void show(QStringList *shown) const { shown->append(QString::number(value)); }
};

template <> struct TextArg<uint32_t *> {
    static constexpr bool kInput = false;
    uint32_t value = 0;
    uint32_t *pass() { return &value; }
    void show(QStringList *shown) const
    {
        shown->append(QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')));
    }
};

// Answer bytes (ExCmd) are no text; the length beside them is shown instead.
template <> struct TextArg<QByteArray *> {
    static constexpr bool kInput = false;
    QByteArray value;
    QByteArray *pass() { return &value; }
    void show(QStringList *) const {}
};

template <typename... P> constexpr int inputCount()
{
    return (0 + ... + (TextArg<P>::kInput ? 1 : 0));
}

// Calls f with its inputs read from texts in order and, when it answers S_OK, puts its
// outputs in *out, space-separated (a member without outputs leaves *out alone). A text that does
// not convert is a type mismatch and f is not called; a missing text reads as empty.
template <typename... P, std::size_t... I>
VResult callWithTexts(IVistrel &c, VResult (IVistrel::*f)(P...), const QStringList &texts,
                      QString *out, std::index_sequence<I...>)
{
    std::tuple<TextArg<P>...> args;
    int next = 0;
    [[maybe_unused]] const auto read = [&texts, &next](auto &arg) {
        if constexpr (std::remove_reference_t<decltype(arg)>::kInput)
            return arg.read(texts.value(next++));
        else
            return true;
    };
    if (!(read(std::get<I>(args)) && ...))
        return typeMismatch();
    const VResult result = (c.*f)(std::get<I>(args).pass()...);
    if (result.isOk() && out != nullptr) {
        QStringList shown;
        [[maybe_unused]] const auto show = [&shown](const auto &arg) {
            if constexpr (!std::remove_reference_t<decltype(arg)>::kInput)
                arg.show(&shown);
        };
        (show(std::get<I>(args)), ...);
        if (shown.size() == 1)
            *out = shown.front(); // a null text stays null: nothing to show
        else if (!shown.isEmpty())
            *out = shown.join(QLatin1Char(' '));
    }
    return result;
}

template <typename... P>
VResult callWithTexts(IVistrel &c, VResult (IVistrel::*f)(P...), const QStringList &texts,
                      QString *out)
{
    return callWithTexts(c, f, texts, out, std::index_sequence_for<P...>{});
}

template <typename... P>
VistrelMember method(const char *name, int32_t dispid, const char *parameters,
                     VResult (IVistrel::*f)(P...))
{
    VistrelMember m{name, dispid, {}, {}, {}, inputCount<P...>(), parameters};
    m.call = [f](IVistrel &c, const QStringList &texts, QString *out) {
        return callWithTexts(c, f, texts, out);
    };
    return m;
}

// get is nullptr for a property with only a put.
template <typename Get, typename Put>
VistrelMember property(const char *name, int32_t dispid, const char *type, Get get, Put put)
{
    VistrelMember m{name, dispid, {}, {}, {}, 0, type};
    if constexpr (!std::is_null_pointer_v<Get>)
        m.get = [get](IVistrel &c, QString *out) { return callWithTexts(c, get, {}, out); };
    m.put = [put](IVistrel &c, const QString &text) {
        return callWithTexts(c, put, QStringList{text}, nullptr);
    };
    return m;
}

} // namespace dispatch_detail

// Every member of IVistrel, in dispatch order.
inline const std::vector<VistrelMember> &vistrelMembers()
{
    static const std::vector<VistrelMember> members = [] {
        using namespace dispatch_detail;
        using C = IVistrel;
        std::vector<VistrelMember> m;
#define VISTREL_PROPERTY(Name, dispid, Type, value)                                                \
    m.push_back(property(#Name, dispid, #Type, &C::get_##Name, &C::put_##Name));
#define VISTREL_PROPERTY_PUT_FIRST VISTREL_PROPERTY
#define VISTREL_PROPERTY_PUT_ONLY(Name, dispid, Type, value)                                       \
    m.push_back(property(#Name, dispid, #Type, nullptr, &C::put_##Name));
#define VISTREL_METHOD(Name, dispid, parameters)                                                   \
    m.push_back(method(#Name, dispid, #parameters, &C::Name));
#include "VistrelMembers.h"
        return m;
    }();
    return members;
}

// The member of that name (case-insensitive, as scripting hosts look names up), or nullptr.
inline const VistrelMember *findVistrelMember(QStringView name)
{
    for (const VistrelMember &m : vistrelMembers()) {
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

} // namespace tavlin
