// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavlin
{

struct WriteFaults;

// Copies finished recordings to another file system on a thread of its own, so that the
// window thread never waits for a whole file to be copied. The file waits, complete and under
// its final name, in the folder it was recorded in; the copy appears under its final name in
// the target folder only when complete, and then the original goes. A copy that fails leaves
// the original where it is and is reported through TakeFailures.
//
// Move, TakeFailures and WaitIdle may be called from any thread. The destructor waits at most
// kWait for the queue; a copy still running after that finishes on its own (it shares nothing
// with the owner).
class AviMover
{
public:
    static constexpr std::chrono::milliseconds kWait{3000};

    struct Failure {
        std::string target; // where the file should have gone
        std::string keptAt; // where it stays
        int error = 0;
    };

    AviMover();
    ~AviMover();
    AviMover(const AviMover &) = delete;
    AviMover &operator=(const AviMover &) = delete;

    void Move(std::string from, std::string to, std::shared_ptr<WriteFaults> faults);
    std::vector<Failure> TakeFailures();
    // True when no move is queued or running within `wait`.
    bool WaitIdle(std::chrono::milliseconds wait);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tavlin
