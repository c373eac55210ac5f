// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

// The station's state: one object that the program creates at start and drops at its end, and
// a test creates for each test. The modules (AppConfigNS, UserNS, Authority, CameraNS,
// ViewerNS, LayoutNS, ...) keep their names and operations; their state is a part of the
// current context, so a new context is a station as a fresh process has it, with nothing to
// reset by hand.
//
// Each module keeps its state private: a part type of its own, created on first use and
// destroyed with the context. The slots list every part and the order of teardown: what may
// still use a later part (a worker asking for free space, a viewer holding its camera) goes
// first. The hooks tests replace (clock, free-space query, desktop opener, dialogs) are parts
// too, so a test's hook is gone with its context.
//
// GUI thread: a context is created, made current and destroyed there, and parts are created
// there. A worker may reach a part that exists while the context lives.
class StationContext
{
public:
    // Teardown order, first to last.
    enum class Slot : std::size_t {
        AlarmWindow,    // AlarmMsgForm: the alarm window, its clock and bell
        InputWindow,    // InputForm: the one-line input window
        WaitingWindow,  // MsgForm: the waiting message
        Dialogs,        // StationDialogs: the questions the windows ask the operator
        Layouts,        // LayoutNS: the current viewer and panel layouts
        DesktopOpener,  // DesktopOpener: how a file is handed to the desktop
        DriveForecast,  // DriveForecastSource: who tells the drives' forecasts
        RecordingIndex, // RecordingIndex: the recordings on disk, its worker
        Viewers,        // ViewerNS: the sixteen viewers
        Cameras,        // CameraNS: the sixteen camera slots
        CameraEvents,   // CameraEvents: the controls' events, told to the windows
        SpaceQuery,     // FileSysUtil: the free-space query
        Clock,          // StationClock: the station's "now"
        Authority,      // Authority: the current user, the login handler, the throttle
        Users,          // UserNS: the users held in memory
        ConfigStore,    // AppConfigNS: the configuration, its file, hold and key
        Count
    };

    // The state of one module. A part type names its slot: static constexpr Slot kSlot.
    class Part
    {
    public:
        virtual ~Part() = default;
    };

    // The new context becomes the current one until it is destroyed; the one current before it
    // comes back then (contexts end in the reverse order of their creation).
    StationContext();
    ~StationContext();
    StationContext(const StationContext &) = delete;
    StationContext &operator=(const StationContext &) = delete;

    // The context the modules work on. A station module used with no context is a fault of
    // the caller: it ends the process with a message.
    static StationContext &current();
    static bool exists();

    // The part of that type, created on first use.
    template <class T> T &part()
    {
        std::unique_ptr<Part> &slot = m_parts[std::size_t(T::kSlot)];
        if (!slot)
            slot = std::make_unique<T>();
        return static_cast<T &>(*slot);
    }

    // The part of that type when it was created, else nullptr (a module's teardown work that
    // must not create what is already gone).
    template <class T> T *existingPart() const
    {
        return static_cast<T *>(m_parts[std::size_t(T::kSlot)].get());
    }

    // The current context's part of that type.
    template <class T> static T &currentPart() { return current().part<T>(); }

private:
    static std::atomic<StationContext *> s_current;
    StationContext *m_previous = nullptr;
    std::array<std::unique_ptr<Part>, std::size_t(Slot::Count)> m_parts;
};
