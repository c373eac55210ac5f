// SPDX-License-Identifier: MIT
#pragma once

// The contract between the Vistrel camera viewer control (in the run-time loaded library
// `tavlin`) and any host that embeds it (the station, the test container tavlin-view).
// Header only: a host includes this file and never links against tavlin.
//
// Threads: every member of IVistrel is called on the host's GUI thread, which is also the
// control's window thread; every event of _IVistrelEvents is fired on that same thread.
// Units: sizes in pixels, extents in HIMETRIC (0.01 mm), times in the unit each member names,
// colours as OLE colours (0x00BBGGRR; the high bit set selects a system colour by its index).

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QtPlugin>

#include <cstddef>
#include <cstdint>
#include <type_traits>

class QWidget;

namespace tavlin
{

// The result of every property get/put and method: success, a silent refusal, or an error
// carrying the text a scripting host would raise. It crosses the boundary by value.
class VResult
{
public:
    enum class Code : int32_t { Ok = 0, False = 1, Error = 2 };

    static VResult ok() { return VResult(Code::Ok, {}); }
    static VResult sFalse() { return VResult(Code::False, {}); }
    static VResult error(const QString &description) { return VResult(Code::Error, description); }

    Code code() const { return m_code; }
    bool isOk() const { return m_code == Code::Ok; }
    // The message of an error result; empty for Ok and False.
    const QString &description() const { return m_description; }
    // The component that raised an error: the control's ProgID.
    QString source() const;

    // "S_OK", "S_FALSE" or "error <description>", the form tools print.
    QString toString() const
    {
        switch (m_code) {
        case Code::Ok:
            return QStringLiteral("S_OK");
        case Code::False:
            return QStringLiteral("S_FALSE");
        case Code::Error:
            break;
        }
        return QStringLiteral("error ") + m_description;
    }

    friend bool operator==(const VResult &a, const VResult &b)
    {
        return a.m_code == b.m_code && a.m_description == b.m_description;
    }

private:
    VResult(Code code, QString description) : m_code(code), m_description(std::move(description)) {}
    Code m_code;
    QString m_description;
};

// Class identity, shared by both deliverables.
inline const QUuid kVistrelClassId{"{6f1d2c0a-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kIVistrelIid{"{6f1d2c0b-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kIVistrelEventsIid{"{6f1d2c0c-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline const QUuid kTavlinLibId{"{6f1d2c0d-5b7e-4c1e-9a3d-7e2b8c4f5a10}"};
inline constexpr char kVistrelProgId[] = "Tavlin.Vistrel.1";
inline constexpr char kVistrelVersionIndependentProgId[] = "Tavlin.Vistrel";
inline constexpr char kVistrelDescription[] = "Vistrel Class";

inline QString VResult::source() const
{
    return m_code == Code::Error ? QString::fromLatin1(kVistrelProgId) : QString();
}

// The events a control reports to its host. A host derives from this class, overrides the
// events it wants (the others do nothing) and connects the sink with IVistrel::Advise.
// Sinks are called in the order they were connected; a sink that returns a failure (or
// throws) is ignored and the next one is still called. The control never owns a sink: the host
// disconnects it (Unadvise) before destroying it.
class _IVistrelEvents
{
public:
    virtual ~_IVistrelEvents() = default;

    // One virtual function per event of VistrelEvents.h, in its order; the meaning of each
    // event and its parameters is noted there. An event a sink does not override answers S_OK.
#define VISTREL_EVENT(Name, dispid, parameters, names)                                             \
    virtual VResult Name parameters                                                                \
    {                                                                                              \
        return unhandled names;                                                                    \
    }
#include "VistrelEvents.h"

protected:
    _IVistrelEvents() = default;
    _IVistrelEvents(const _IVistrelEvents &) = default;
    _IVistrelEvents &operator=(const _IVistrelEvents &) = default;

private:
    template <typename... Parameters> static VResult unhandled(const Parameters &...)
    {
        return VResult::ok();
    }
};

// Notifications about persisted properties (BackColor), the host's say over them.
class IVistrelPropertyNotifySink
{
public:
    virtual ~IVistrelPropertyNotifySink() = default;
    // Asked before a change; returning false keeps the old value (the put returns S_FALSE).
    virtual bool OnRequestEdit(int32_t dispid) = 0;
    virtual void OnChanged(int32_t dispid) = 0;
};

// What a property's put takes: integers and colours by value, texts as const QString &.
template <typename T> using PropertyArg = std::conditional_t<std::is_class_v<T>, const T &, T>;

// The control. After the host's members (widget, sinks, state) come the members of
// VistrelMembers.h in dispatch order: each property has its get before its put, except
// BackColor whose put comes first; CamHeight has only a put.
// Texts are plain QStrings; integers are 32-bit signed.
//
// Ownership: the object is a QWidget (see widget()). The host owns it: deleting the IVistrel
// pointer, or letting a parent widget delete it, destroys the control exactly once; the
// control ends and waits for its own threads (each at most 3000 ms) before it is gone.
// The control's window exists while its widget has a native window of its own: created when
// the widget is first shown (or winId() is asked for), destroyed when that native window is
// (its top-level window closed for good, QWindow::destroy(), or the control's destruction).
class IVistrel
{
public:
    IVistrel(const IVistrel &) = delete;
    IVistrel &operator=(const IVistrel &) = delete;
    virtual ~IVistrel() = default;

    // The embeddable widget: the host places and sizes it.
    virtual QWidget *widget() = 0;

    // Event sinks (several at once). cookie receives a nonzero value for Unadvise.
    virtual VResult Advise(_IVistrelEvents *sink, uint32_t *cookie) = 0;
    virtual VResult Unadvise(uint32_t cookie) = 0;
    virtual VResult AdvisePropertyNotify(IVistrelPropertyNotifySink *sink, uint32_t *cookie) = 0;
    virtual VResult UnadvisePropertyNotify(uint32_t cookie) = 0;

    // Persisted state: the extent ("_cx", "_cy", HIMETRIC) and BackColor, as a small text.
    virtual VResult SaveState(QByteArray *state) = 0;
    virtual VResult LoadState(const QByteArray &state) = 0;

    // The members of VistrelMembers.h, in its order, with their DISPIDs and the meaning and
    // unit of each noted there.
#define VISTREL_PROPERTY(Name, dispid, Type, value)                                                \
    virtual VResult get_##Name(Type *value) = 0;                                                   \
    virtual VResult put_##Name(PropertyArg<Type> value) = 0;
#define VISTREL_PROPERTY_PUT_FIRST(Name, dispid, Type, value)                                      \
    virtual VResult put_##Name(PropertyArg<Type> value) = 0;                                       \
    virtual VResult get_##Name(Type *value) = 0;
#define VISTREL_PROPERTY_PUT_ONLY(Name, dispid, Type, value)                                       \
    virtual VResult put_##Name(PropertyArg<Type> value) = 0;
#define VISTREL_METHOD(Name, dispid, parameters) virtual VResult Name parameters = 0;
#include "VistrelMembers.h"

protected:
    IVistrel() = default;
};

// Each member's DISPID by its name (dispid::BackColor is -501), as IVistrelPropertyNotifySink
// and scripting hosts see it.
namespace dispid
{
#define VISTREL_MEMBER_DISPID(Name, id, ...) Name = id,
#define VISTREL_PROPERTY VISTREL_MEMBER_DISPID
#define VISTREL_PROPERTY_PUT_FIRST VISTREL_MEMBER_DISPID
#define VISTREL_PROPERTY_PUT_ONLY VISTREL_MEMBER_DISPID
#define VISTREL_METHOD VISTREL_MEMBER_DISPID
enum : int32_t {
#include "VistrelMembers.h"
};
#undef VISTREL_MEMBER_DISPID
} // namespace dispid

// Both lists keep their DISPIDs ascending, so a member added anywhere but at the end (where it
// would move every later virtual function of a host's binary layout) does not compile.
namespace member_order
{
#define VISTREL_MEMBER_DISPID(Name, id, ...) id,
#define VISTREL_PROPERTY VISTREL_MEMBER_DISPID
#define VISTREL_PROPERTY_PUT_FIRST VISTREL_MEMBER_DISPID
#define VISTREL_PROPERTY_PUT_ONLY VISTREL_MEMBER_DISPID
#define VISTREL_METHOD VISTREL_MEMBER_DISPID
inline constexpr int32_t kMembers[] = {
#include "VistrelMembers.h"
};
#define VISTREL_EVENT VISTREL_MEMBER_DISPID
inline constexpr int32_t kEvents[] = {
#include "VistrelEvents.h"
};
#undef VISTREL_MEMBER_DISPID

template <std::size_t N> constexpr bool ascending(const int32_t (&ids)[N])
{
    for (std::size_t i = 1; i < N; ++i) {
        if (ids[i - 1] >= ids[i])
            return false;
    }
    return true;
}
static_assert(ascending(kMembers), "VistrelMembers.h: DISPIDs must ascend, new members last");
static_assert(ascending(kEvents), "VistrelEvents.h: DISPIDs must ascend, new events last");
} // namespace member_order

// What the tavlin library exports through Qt's plugin loader. The plugin's metadata carries
// "ClassId" and "ProgId" so that a host can check the class identity before creating anything.
class IVistrelFactory
{
public:
    IVistrelFactory(const IVistrelFactory &) = delete;
    IVistrelFactory &operator=(const IVistrelFactory &) = delete;
    virtual ~IVistrelFactory() = default;

    // A new control of the given class, a child of parent (may be null); nullptr for an
    // unknown class. The caller owns the result (see IVistrel).
    virtual IVistrel *CreateInstance(const QUuid &classId, QWidget *parent) = 0;

protected:
    IVistrelFactory() = default;
};

} // namespace tavlin

#define TAVLIN_VISTREL_FACTORY_IID "org.varnex.Tavlin.VistrelFactory/1"
Q_DECLARE_INTERFACE(tavlin::IVistrelFactory, TAVLIN_VISTREL_FACTORY_IID)
