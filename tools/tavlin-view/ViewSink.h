// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <QTextStream>

// Prints every event of the control as one line "event NAME ARG ...".
class ViewSink : public tavlin::_IVistrelEvents
{
public:
#define VISTREL_EVENT(Name, dispid, parameters, names)                                             \
    tavlin::VResult Name parameters override                                                       \
    {                                                                                              \
        return EventLine{#Name} names;                                                             \
    }
#include "VistrelEvents.h"

private:
    // Called with an event's parameters, prints its line.
    struct EventLine {
        const char *name;

        template <typename... Parameters> tavlin::VResult operator()(const Parameters &...args)
        {
            QTextStream out(stdout);
            out << "event " << name;
            (print(out, args), ...);
            out << Qt::endl;
            return tavlin::VResult::ok();
        }
        static void print(QTextStream &out, int32_t value) { out << ' ' << value; }
        // A null text (none given) prints nothing, an empty one a lone blank.
        static void print(QTextStream &out, const QString &text)
        {
            if (!text.isNull())
                out << ' ' << text;
        }
    };
};
