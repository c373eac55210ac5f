// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

// A sink that writes every event as "Name arg ...", in arrival order.
class EventRecorder : public tavlin::_IVistrelEvents
{
public:
    // Records every event the control raises into events, one string per call: the event's name,
    // then its arguments joined by spaces. Each override forwards to add, which appends the string
    // and lets a subclass react through seen. add then returns an error result when fail is set,
    // or success otherwise. Tests read the list whole or filter it with named.
    ~EventRecorder() override = default;
    QStringList events;
    bool fail = false; // report failure from every event, as a broken host would

    // Matches the whole name or the name followed by a space, so named("Get") returns nothing even
    // when "GetTime 12:00" was recorded, while named("GetTime") returns it.
    QStringList named(const QString &name) const
    {
        QStringList out;
        for (const QString &e : events) {
            if (e == name || e.startsWith(name + ' '))
                out << e;
        }
        return out;
    }

    tavlin::VResult GetAllUser(const QString &t) override { return add("GetAllUser", t); }
    tavlin::VResult GetMyself(const QString &t) override { return add("GetMyself", t); }
    tavlin::VResult GetMail(const QString &t) override { return add("GetMail", t); }
    tavlin::VResult GetPPPoE(const QString &t) override { return add("GetPPPoE", t); }
    tavlin::VResult GetModem(const QString &t) override { return add("GetModem", t); }
    tavlin::VResult GetFtp(const QString &t) override { return add("GetFtp", t); }
    tavlin::VResult MotionDetect() override { return add("MotionDetect", {}); }
    tavlin::VResult Layout(int32_t n) override { return add("Layout", n); }
    tavlin::VResult Resolution(int32_t i) override { return add("Resolution", i); }
    tavlin::VResult Status(int32_t o) override { return add("Status", o); }
    tavlin::VResult Quality(int32_t i) override { return add("Quality", i); }
    // Two-argument events record both values in order, as "ImageTuning 3 50".
    tavlin::VResult ImageTuning(int32_t c, int32_t v) override
    {
        return add("ImageTuning", QStringLiteral("%1 %2").arg(c).arg(v));
    }
    tavlin::VResult UserCheck(int32_t v) override { return add("UserCheck", v); }
    tavlin::VResult SetMotionDetect(int32_t v) override { return add("SetMotionDetect", v); }
    tavlin::VResult GetTime(const QString &t) override { return add("GetTime", t); }
    tavlin::VResult GetIP(const QString &t) override { return add("GetIP", t); }
    tavlin::VResult GetLog(const QString &t) override { return add("GetLog", t); }
    tavlin::VResult ExCmd(int32_t s) override { return add("ExCmd", s); }
    tavlin::VResult ClickImage(int32_t x, int32_t y) override
    {
        return add("ClickImage", QStringLiteral("%1 %2").arg(x).arg(y));
    }
    tavlin::VResult Frequency(int32_t v) override { return add("Frequency", v); }
    tavlin::VResult ExStatus(const QString &t) override { return add("ExStatus", t); }
    tavlin::VResult CamVer(const QString &t) override { return add("CamVer", t); }
    tavlin::VResult GetCamName(const QString &t) override { return add("GetCamName", t); }
    tavlin::VResult ServerAudio(int32_t v) override { return add("ServerAudio", v); }
    // Caption and text are joined with a bar, not a space, so a caption holding spaces can still
    // be split off.
    tavlin::VResult RecordWarning(const QString &caption, const QString &text) override
    {
        return add("RecordWarning", caption + '|' + text);
    }

protected:
    // Called with each event as recorded; a sink may act on it (delete the control).
    virtual void seen(const QString &) {}

private:
    // Numbers are recorded in decimal, so Layout(-1) records "Layout -1".
    tavlin::VResult add(const char *name, int32_t value)
    {
        return add(name, QString::number(value));
    }
    tavlin::VResult add(const char *name, const QString &args)
    {
        // A null argument string records the bare name; an empty but non-null one leaves a
        // trailing space, which named still matches.
        events << (args.isNull() ? QString::fromLatin1(name)
                                 : QString::fromLatin1(name) + ' ' + args);
        // seen runs after the append, so a subclass finds the event already in events, and any
        // event it triggers lands after it.
        seen(events.constLast());
        // A failing sink still records the event first.
        return fail ? tavlin::VResult::error(QStringLiteral("sink failed")) : tavlin::VResult::ok();
    }
};

// A JPEG of one colour, or with a left half and a right half of different colours.
inline QByteArray solidJpeg(QColor left, QColor right, int width = 64, int height = 48,
                            bool grey = false)
{
    // With an odd width the right colour takes the extra column: width 65 gives 32 left columns
    // and 33 right.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    }
    // The conversion happens before encoding, so the colours handed to the encoder are already
    // grey.
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}
