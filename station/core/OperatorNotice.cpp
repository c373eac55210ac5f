// SPDX-License-Identifier: MIT
#include "OperatorNotice.h"

#include "CoreLog.h"
#include "LangStrNS.h"

namespace
{
// A function-local static holds the one installed notice that install() and installed() share; it
// starts null.
OperatorNotice *&current()
{
    static OperatorNotice *notice = nullptr;
    return notice;
}
} // namespace

void OperatorNotice::install(OperatorNotice *notice)
{
    current() = notice;
}

OperatorNotice *OperatorNotice::installed()
{
    return current();
}

void OperatorNotice::error(qint16 messageNumber)
{
    // Looks the text up and goes through the text overload, so the message is both logged and
    // shown.
    error(LangStrNS::getMessage(messageNumber));
}

void OperatorNotice::info(qint16 messageNumber)
{
    info(LangStrNS::getMessage(messageNumber));
}

void OperatorNotice::error(const QString &text)
{
    // Logged before showing, whether or not a notice is installed; with none installed the text
    // reaches only the log.
    qCWarning(lcCore).noquote() << "operator error:" << text;
    if (OperatorNotice *notice = current())
        notice->showError(text);
}

void OperatorNotice::info(const QString &text)
{
    qCInfo(lcCore).noquote() << "operator notice:" << text;
    if (OperatorNotice *notice = current())
        notice->showInfo(text);
}
