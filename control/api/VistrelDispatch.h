// SPDX-License-Identifier: MIT
#pragma once

// Late-bound access to IVistrel by member name, the way a scripting host reaches a control:
// values and arguments as texts, results as VResult plus an output text. Used by the test
// container and by tests that drive the control from tables. Header only.

#include "IVistrel.h"

#include <QStringList>

#include <functional>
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

template <typename Get, typename Put>
VistrelMember intProperty(const char *name, int32_t dispid, Get get, Put put)
{
    VistrelMember m{name, dispid, {}, {}, {}, 0};
    if constexpr (!std::is_same_v<Get, std::nullptr_t>) {
        m.get = [get](IVistrel &c, QString *out) {
            int32_t v = 0;
            const VResult r = (c.*get)(&v);
            *out = QString::number(v);
            return r;
        };
    }
    m.put = [put](IVistrel &c, const QString &text) {
        int32_t v = 0;
        return toInt(text, &v) ? (c.*put)(v) : typeMismatch();
    };
    return m;
}

template <typename Get, typename Put>
VistrelMember colorProperty(const char *name, int32_t dispid, Get get, Put put)
{
    VistrelMember m{name, dispid, {}, {}, {}, 0};
    m.get = [get](IVistrel &c, QString *out) {
        uint32_t v = 0;
        const VResult r = (c.*get)(&v);
        *out = QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0'));
        return r;
    };
    m.put = [put](IVistrel &c, const QString &text) {
        int32_t v = 0;
        return toInt(text, &v) ? (c.*put)(static_cast<uint32_t>(v)) : typeMismatch();
    };
    return m;
}

template <typename Get, typename Put>
VistrelMember textProperty(const char *name, int32_t dispid, Get get, Put put)
{
    VistrelMember m{name, dispid, {}, {}, {}, 0};
    m.get = [get](IVistrel &c, QString *out) { return (c.*get)(out); };
    m.put = [put](IVistrel &c, const QString &text) { return (c.*put)(text); };
    return m;
}

inline VistrelMember method(const char *name, int32_t dispid, int argCount,
                            VistrelMember::Caller call)
{
    return VistrelMember{name, dispid, {}, {}, std::move(call), argCount};
}

// Arguments of a method call: a[i] as text, n(i) as an integer (false on a mismatch).
struct Args {
    const QStringList &a;
    bool ok = true;
    int32_t n(int i)
    {
        int32_t v = 0;
        if (!toInt(a.value(i), &v))
            ok = false;
        return v;
    }
};

} // namespace dispatch_detail

// Every member of IVistrel, in dispatch order.
inline const std::vector<VistrelMember> &vistrelMembers()
{
    using namespace dispatch_detail;
    using C = IVistrel;
    static const std::vector<VistrelMember> members = [] {
        std::vector<VistrelMember> m;
        auto call0 = [&m](const char *name, int32_t id, VResult (C::*f)()) {
            m.push_back(method(name, id, 0,
                               [f](C &c, const QStringList &, QString *) { return (c.*f)(); }));
        };
        auto callTexts = [&m](const char *name, int32_t id, int count,
                              std::function<VResult(C &, const QStringList &, Args &)> f) {
            m.push_back(method(name, id, count, [f](C &c, const QStringList &a, QString *) {
                Args args{a};
                const VResult r = f(c, a, args);
                return args.ok ? r : typeMismatch();
            }));
        };
        m.push_back(colorProperty("BackColor", -501, &C::get_BackColor, &C::put_BackColor));
        m.push_back(intProperty("CamWidth", 1, &C::get_CamWidth, &C::put_CamWidth));
        m.push_back(intProperty("CamHeight", 2, nullptr, &C::put_CamHeight));
        m.push_back(textProperty("URL", 3, &C::get_URL, &C::put_URL));
        m.push_back(intProperty("Layout", 4, &C::get_Layout, &C::put_Layout));
        m.push_back(
            intProperty("ShowIntervalTime", 5, &C::get_ShowIntervalTime, &C::put_ShowIntervalTime));
        m.push_back(
            intProperty("ReconnectTryNum", 6, &C::get_ReconnectTryNum, &C::put_ReconnectTryNum));
        m.push_back(
            intProperty("ReconnectTryTime", 7, &C::get_ReconnectTryTime, &C::put_ReconnectTryTime));
        m.push_back(intProperty("DownloadNum", 8, &C::get_DownloadNum, &C::put_DownloadNum));
        m.push_back(intProperty("Rotate", 9, &C::get_Rotate, &C::put_Rotate));
        m.push_back(textProperty("DownloadPath", 10, &C::get_DownloadPath, &C::put_DownloadPath));
        m.push_back(
            textProperty("DownloadPrefix", 11, &C::get_DownloadPrefix, &C::put_DownloadPrefix));
        m.push_back(intProperty("AviFrame", 12, &C::get_AviFrame, &C::put_AviFrame));
        m.push_back(textProperty("AviPath", 13, &C::get_AviPath, &C::put_AviPath));
        call0("GetAllUser", 14, &C::GetAllUser);
        callTexts("SetUser", 15, 2, [](C &c, const QStringList &a, Args &) {
            return c.SetUser(a.value(0), a.value(1));
        });
        callTexts("DelUser", 16, 1,
                  [](C &c, const QStringList &a, Args &) { return c.DelUser(a.value(0)); });
        m.push_back(method("GetMyself", 17, 0, [](C &c, const QStringList &, QString *out) {
            return c.GetMyself(out);
        }));
        call0("GetMail", 18, &C::GetMail);
        callTexts("SendMail", 19, 8, [](C &c, const QStringList &a, Args &n) {
            return c.SendMail(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4),
                              a.value(5), a.value(6), n.n(7));
        });
        callTexts("SetMail", 20, 6, [](C &c, const QStringList &a, Args &n) {
            return c.SetMail(a.value(0), a.value(1), a.value(2), a.value(3), n.n(4), n.n(5));
        });
        m.push_back(intProperty("Open", 21, &C::get_Open, &C::put_Open));
        m.push_back(intProperty("Quality", 22, &C::get_Quality, &C::put_Quality));
        m.push_back(intProperty("Resolution", 23, &C::get_Resolution, &C::put_Resolution));
        callTexts("SetPPPoE", 24, 8, [](C &c, const QStringList &a, Args &n) {
            return c.SetPPPoE(a.value(0), a.value(1), n.n(2), a.value(3), a.value(4), a.value(5),
                              a.value(6), n.n(7));
        });
        callTexts("OpenPPPoE", 25, 8, [](C &c, const QStringList &a, Args &n) {
            return c.OpenPPPoE(a.value(0), a.value(1), n.n(2), a.value(3), a.value(4), a.value(5),
                               a.value(6), n.n(7));
        });
        call0("ClosePPPoE", 26, &C::ClosePPPoE);
        call0("GetPPPoE", 27, &C::GetPPPoE);
        callTexts("SetModem", 28, 3, [](C &c, const QStringList &a, Args &) {
            return c.SetModem(a.value(0), a.value(1), a.value(2));
        });
        callTexts("OpenModem", 29, 3, [](C &c, const QStringList &a, Args &) {
            return c.OpenModem(a.value(0), a.value(1), a.value(2));
        });
        call0("CloseModem", 30, &C::CloseModem);
        call0("GetModem", 31, &C::GetModem);
        callTexts("SetFtp", 32, 6, [](C &c, const QStringList &a, Args &n) {
            return c.SetFtp(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4), n.n(5));
        });
        call0("GetFtp", 33, &C::GetFtp);
        m.push_back(intProperty("Brightness", 34, &C::get_Brightness, &C::put_Brightness));
        m.push_back(intProperty("Contrast", 35, &C::get_Contrast, &C::put_Contrast));
        m.push_back(intProperty("Saturation", 36, &C::get_Saturation, &C::put_Saturation));
        m.push_back(intProperty("Hue", 37, &C::get_Hue, &C::put_Hue));
        m.push_back(intProperty("Sharpness", 38, &C::get_Sharpness, &C::put_Sharpness));
        m.push_back(intProperty("Download", 39, &C::get_Download, &C::put_Download));
        call0("GetLog", 40, &C::GetLog);
        m.push_back(intProperty("UserCheck", 41, &C::get_UserCheck, &C::put_UserCheck));
        m.push_back(intProperty("MotionDetect", 42, &C::get_MotionDetect, &C::put_MotionDetect));
        m.push_back(intProperty("JpgNumInAvi", 43, &C::get_JpgNumInAvi, &C::put_JpgNumInAvi));
        m.push_back(textProperty("AviPre", 44, &C::get_AviPre, &C::put_AviPre));
        callTexts("SetTime", 45, 2,
                  [](C &c, const QStringList &, Args &n) { return c.SetTime(n.n(0), n.n(1)); });
        call0("GetTime", 46, &C::GetTime);
        callTexts("SetIP", 47, 7, [](C &c, const QStringList &a, Args &n) {
            return c.SetIP(n.n(0), a.value(1), a.value(2), a.value(3), a.value(4), a.value(5),
                           a.value(6));
        });
        call0("GetIP", 48, &C::GetIP);
        m.push_back(intProperty("Avi", 49, &C::get_Avi, &C::put_Avi));
        m.push_back(method("ExCmd", 50, 1, [](C &c, const QStringList &a, QString *out) {
            QByteArray answer;
            int32_t size = -1;
            const VResult r = c.ExCmd(a.value(0), &answer, &size);
            *out = QString::number(size);
            return r;
        }));
        m.push_back(textProperty("CamName", 51, &C::get_CamName, &C::put_CamName));
        m.push_back(intProperty("ShowText", 52, &C::get_ShowText, &C::put_ShowText));
        m.push_back(method("JspExCmd", 53, 1, [](C &c, const QStringList &a, QString *out) {
            return c.JspExCmd(a.value(0), out);
        }));
        m.push_back(intProperty("DownloadTime", 54, &C::get_DownloadTime, &C::put_DownloadTime));
        m.push_back(intProperty("DownloadSize", 55, &C::get_DownloadSize, &C::put_DownloadSize));
        m.push_back(intProperty("AviTotalSize", 56, &C::get_AviTotalSize, &C::put_AviTotalSize));
        m.push_back(intProperty("AviTotalTime", 57, &C::get_AviTotalTime, &C::put_AviTotalTime));
        m.push_back(intProperty("DownType", 58, &C::get_DownType, &C::put_DownType));
        m.push_back(intProperty("DownAviType", 59, &C::get_DownAviType, &C::put_DownAviType));
        m.push_back(
            intProperty("SaveIntervalNum", 60, &C::get_SaveIntervalNum, &C::put_SaveIntervalNum));
        m.push_back(intProperty("AviDownNum", 61, &C::get_AviDownNum, &C::put_AviDownNum));
        m.push_back(intProperty("AutoFrame", 62, &C::get_AutoFrame, &C::put_AutoFrame));
        m.push_back(intProperty("AviSaveIntervalNum", 63, &C::get_AviSaveIntervalNum,
                                &C::put_AviSaveIntervalNum));
        m.push_back(intProperty("Frequency", 64, &C::get_Frequency, &C::put_Frequency));
        m.push_back(intProperty("Audio", 65, &C::get_Audio, &C::put_Audio));
        m.push_back(textProperty("AudioFormat", 66, &C::get_AudioFormat, &C::put_AudioFormat));
        callTexts("SaveCurrentJpg", 67, 1,
                  [](C &c, const QStringList &a, Args &) { return c.SaveCurrentJpg(a.value(0)); });
        callTexts("SetExStatus", 68, 2,
                  [](C &c, const QStringList &, Args &n) { return c.SetExStatus(n.n(0), n.n(1)); });
        m.push_back(method("GetExStatus", 69, 1, [](C &c, const QStringList &a, QString *out) {
            int32_t choice = 0;
            if (!toInt(a.value(0), &choice))
                return typeMismatch();
            int32_t value = 0;
            const VResult r = c.GetExStatus(choice, &value);
            if (r.isOk())
                *out = QString::number(value);
            return r;
        }));
        call0("GetCamVersion", 70, &C::GetCamVersion);
        callTexts("DelMenu", 71, 2,
                  [](C &c, const QStringList &, Args &n) { return c.DelMenu(n.n(0), n.n(1)); });
        call0("RecordDialog", 72, &C::RecordDialog);
        call0("SaveCurJpgDlg", 73, &C::SaveCurJpgDlg);
        m.push_back(colorProperty("FontColor", 74, &C::get_FontColor, &C::put_FontColor));
        m.push_back(intProperty("StatusBarCtrl", 75, &C::get_StatusBarCtrl, &C::put_StatusBarCtrl));
        m.push_back(intProperty("DateFormat", 76, &C::get_DateFormat, &C::put_DateFormat));
        m.push_back(intProperty("TimeFormat", 77, &C::get_TimeFormat, &C::put_TimeFormat));
        m.push_back(intProperty("ServerAudio", 78, &C::get_ServerAudio, &C::put_ServerAudio));
        m.push_back(intProperty("ConnectInBackground", 79, &C::get_ConnectInBackground,
                                &C::put_ConnectInBackground));
        m.push_back(intProperty("DecodeAtShownSize", 80, &C::get_DecodeAtShownSize,
                                &C::put_DecodeAtShownSize));
        call0("RequestStop", 81, &C::RequestStop);
        m.push_back(intProperty("DecodeInBackground", 82, &C::get_DecodeInBackground,
                                &C::put_DecodeInBackground));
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
