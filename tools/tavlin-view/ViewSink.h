// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <QTextStream>

#include <cstdio>

// Prints every event of the control as one line "event NAME ARG ...".
class ViewSink : public tavlin::_IVistrelEvents
{
public:
    tavlin::VResult GetAllUser(const QString &t) override { return print("GetAllUser", t); }
    tavlin::VResult GetMyself(const QString &t) override { return print("GetMyself", t); }
    tavlin::VResult GetMail(const QString &t) override { return print("GetMail", t); }
    tavlin::VResult GetPPPoE(const QString &t) override { return print("GetPPPoE", t); }
    tavlin::VResult GetModem(const QString &t) override { return print("GetModem", t); }
    tavlin::VResult GetFtp(const QString &t) override { return print("GetFtp", t); }
    tavlin::VResult MotionDetect() override { return print("MotionDetect", QString()); }
    tavlin::VResult Layout(int32_t n) override { return print("Layout", n); }
    tavlin::VResult Resolution(int32_t i) override { return print("Resolution", i); }
    tavlin::VResult Status(int32_t o) override { return print("Status", o); }
    tavlin::VResult Quality(int32_t i) override { return print("Quality", i); }
    tavlin::VResult ImageTuning(int32_t c, int32_t v) override
    {
        return print("ImageTuning", QStringLiteral("%1 %2").arg(c).arg(v));
    }
    tavlin::VResult UserCheck(int32_t v) override { return print("UserCheck", v); }
    tavlin::VResult SetMotionDetect(int32_t v) override { return print("SetMotionDetect", v); }
    tavlin::VResult GetTime(const QString &t) override { return print("GetTime", t); }
    tavlin::VResult GetIP(const QString &t) override { return print("GetIP", t); }
    tavlin::VResult GetLog(const QString &t) override { return print("GetLog", t); }
    tavlin::VResult ExCmd(int32_t s) override { return print("ExCmd", s); }
    tavlin::VResult ClickImage(int32_t x, int32_t y) override
    {
        return print("ClickImage", QStringLiteral("%1 %2").arg(x).arg(y));
    }
    tavlin::VResult Frequency(int32_t v) override { return print("Frequency", v); }
    tavlin::VResult ExStatus(const QString &t) override { return print("ExStatus", t); }
    tavlin::VResult CamVer(const QString &t) override { return print("CamVer", t); }
    tavlin::VResult GetCamName(const QString &t) override { return print("GetCamName", t); }
    tavlin::VResult ServerAudio(int32_t v) override { return print("ServerAudio", v); }

private:
    static tavlin::VResult print(const char *name, int32_t value)
    {
        return print(name, QString::number(value));
    }
    static tavlin::VResult print(const char *name, const QString &args)
    {
        QTextStream out(stdout);
        out << "event " << name;
        if (!args.isNull())
            out << ' ' << args;
        out << Qt::endl;
        return tavlin::VResult::ok();
    }
};
