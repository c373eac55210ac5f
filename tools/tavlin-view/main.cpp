// SPDX-License-Identifier: MIT
// tavlin-view: loads the Vistrel control by class identity, shows it, and applies its options
// in order. Prints "result NAME S_OK|S_FALSE|error TEXT [VALUE]" per option and
// "event NAME ARG ..." per event. Without --seconds it then runs until its window is closed;
// with --seconds N it ends N seconds after it started (0: as soon as the options are applied).
// --list only prints the members and events it knows and ends, as --help prints its usage.

#include "CameraUrl.h"
#include "ViewSink.h"
#include "VistrelDispatch.h"
#include "VistrelLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace
{

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void printResult(const QString &name, const tavlin::VResult &result, const QString &value = {})
{
    out() << "result " << name << ' ' << result.toString();
    if (!value.isNull() && result.code() != tavlin::VResult::Code::Error)
        out() << ' ' << value;
    out() << Qt::endl;
}

// The password of a camera URL never reaches the screen.
QString shown(const tavlin::VistrelMember &member, const QString &value)
{
    if (member.dispid == tavlin::dispid::URL)
        return tavlin::redactedUrl(value);
    return value;
}

struct EventInfo {
    int32_t dispid;
    const char *name;
    const char *parameters;
};

constexpr EventInfo kEvents[] = {
#define VISTREL_EVENT(Name, dispid, parameters, names) {dispid, #Name, #parameters},
#include "VistrelEvents.h"
};

// "property DISPID NAME TYPE [get] [put]", "method DISPID NAME(PARAMETERS)" per member and
// "fires DISPID NAME(PARAMETERS)" per event, in dispatch order.
void printList()
{
    for (const tavlin::VistrelMember &m : tavlin::vistrelMembers()) {
        if (m.call) {
            out() << "method " << m.dispid << ' ' << m.name << m.parameters << Qt::endl;
            continue;
        }
        out() << "property " << m.dispid << ' ' << m.name << ' ' << m.parameters
              << (m.get ? " get" : "") << (m.put ? " put" : "") << Qt::endl;
    }
    for (const EventInfo &e : kEvents)
        out() << "fires " << e.dispid << ' ' << e.name << e.parameters << Qt::endl;
}

void usage()
{
    out() << "usage: tavlin-view [--class ID|PROGID] [--size WxH] [--set NAME=VALUE] "
             "[--get NAME] [--call 'NAME(ARG, ...)'] [--sleep MS] [--seconds N] ...\n"
             "       tavlin-view --list | --help\n"
             "Runs until its window is closed, or for N seconds (0: ends once the options ran).\n"
             "--list prints the members and events reached by name and ends."
          << Qt::endl;
}

// "NAME(a, b)" into NAME and its arguments; texts are taken as they stand, blanks trimmed.
bool parseCall(const QString &text, QString *name, QStringList *args)
{
    const int open = text.indexOf('(');
    if (open < 0) {
        *name = text.trimmed();
        return !name->isEmpty();
    }
    if (!text.trimmed().endsWith(')'))
        return false;
    *name = text.left(open).trimmed();
    const QString inner = text.mid(open + 1, text.trimmed().size() - open - 2);
    args->clear();
    if (!inner.trimmed().isEmpty()) {
        for (const QString &a : inner.split(','))
            args->append(a.trimmed());
    }
    return !name->isEmpty();
}

void runEventLoopFor(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Both come from the program itself or the control's own member and event lists: nothing
    // to load or show.
    if (args.contains(QLatin1String("--help"))) {
        usage();
        return 0;
    }
    if (args.contains(QLatin1String("--list"))) {
        printList();
        return 0;
    }

    QString classId = QString::fromLatin1(tavlin::kVistrelProgId);
    QSize size(640, 480 + 22);
    int seconds = -1;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--class"))
            classId = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--size")) {
            const QStringList wh = args.at(i + 1).split('x');
            if (wh.size() == 2)
                size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
        }
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("tavlin-view"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    tavlin::VistrelLoader loader;
    std::unique_ptr<tavlin::IVistrel> control(loader.create(classId, &window));
    if (!control) {
        QTextStream(stderr) << "tavlin-view: " << loader.errorString() << Qt::endl;
        return 1;
    }
    ViewSink sink;
    uint32_t cookie = 0;
    control->Advise(&sink, &cookie);
    layout->addWidget(control->widget());
    window.resize(size);
    window.show();

    QElapsedTimer clock;
    clock.start();
    bool timeUp = false;
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, [&timeUp] { timeUp = true; });

    for (int i = 0; i < args.size() && !timeUp; ++i) {
        const QString &option = args.at(i);
        const QString value = args.value(i + 1);
        if (option == QLatin1String("--class") || option == QLatin1String("--seconds") ||
            option == QLatin1String("--size")) {
            ++i;
        } else if (option == QLatin1String("--sleep")) {
            ++i;
            int ms = value.toInt();
            if (seconds >= 0)
                ms = static_cast<int>(std::min<qint64>(ms, seconds * 1000LL - clock.elapsed()));
            runEventLoopFor(ms);
        } else if (option == QLatin1String("--set")) {
            ++i;
            const int eq = value.indexOf('=');
            const QString name = value.left(eq);
            const tavlin::VistrelMember *m = tavlin::findVistrelMember(name);
            if (eq <= 0 || m == nullptr || !m->put)
                printResult(name, tavlin::VResult::error(QStringLiteral("Unknown name")));
            else
                printResult(QLatin1String(m->name), m->put(*control, value.mid(eq + 1)));
        } else if (option == QLatin1String("--get")) {
            ++i;
            const tavlin::VistrelMember *m = tavlin::findVistrelMember(value);
            if (m == nullptr || !m->get) {
                printResult(value, tavlin::VResult::error(QStringLiteral("Unknown name")));
            } else {
                QString got;
                const tavlin::VResult r = m->get(*control, &got);
                printResult(QLatin1String(m->name), r, shown(*m, got));
            }
        } else if (option == QLatin1String("--call")) {
            ++i;
            QString name;
            QStringList callArgs;
            const tavlin::VistrelMember *m =
                parseCall(value, &name, &callArgs) ? tavlin::findVistrelMember(name) : nullptr;
            if (m == nullptr || !m->call) {
                printResult(name, tavlin::VResult::error(QStringLiteral("Unknown name")));
            } else {
                QString output;
                const tavlin::VResult r = m->call(*control, callArgs, &output);
                printResult(QLatin1String(m->name), r, output.isEmpty() ? QString() : output);
            }
        } else {
            usage();
            return 2;
        }
    }
    if (seconds > 0 && !timeUp)
        runEventLoopFor(static_cast<int>(seconds * 1000LL - clock.elapsed()));
    else if (seconds < 0 && window.isVisible())
        QApplication::exec(); // until the window is closed

    control->Unadvise(cookie);
    control.reset();
    return 0;
}
