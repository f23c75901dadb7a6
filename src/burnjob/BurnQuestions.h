#pragma once

#include <QChar>

namespace vantrel::tracks {
struct DiscPlan;
}

namespace vantrel::burn {

// The questions a burn job asks while it prepares the write. The burn window
// answers them with message boxes; the terminal command and the tests answer
// them on their own.
class BurnQuestions {
public:
    virtual ~BurnQuestions() = default;
    // No blank writable disc in the drive: true tests the drive again, false
    // gives the job up.
    virtual bool InsertBlankDisc(QChar driveLetter) = 0;
    // The drive reports no capacity; the job ends whatever the answer.
    virtual void DriveNotReady() = 0;
    // The tracks need more room than the disc has left: true writes anyway.
    virtual bool ContinueOversize() = 0;
    // The disc breaks its profile only in ways the job mends or that players
    // may live with (plan.findings): true burns anyway.
    virtual bool BurnDespiteWarnings(const tracks::DiscPlan& plan) {
        static_cast<void>(plan);
        return true;
    }
};

} // namespace vantrel::burn
