#pragma once

#include <QChar>
#include <QString>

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
    // Fit to disc found no bit rate of at least `floorKbps` with which the
    // list fits: true splits it over `discs` discs instead, false gives the
    // job up.
    virtual bool SplitInstead(int floorKbps, int discs) {
        static_cast<void>(floorKbps);
        static_cast<void>(discs);
        return false;
    }
    // A disc was written and another follows (the next disc of a split, or
    // another copy): true when a blank disc is in for `volumeId`, write
    // `next` of `writes`; false stops the job there.
    virtual bool NextBlankDisc(const QString& volumeId, int next, int writes) {
        static_cast<void>(volumeId);
        static_cast<void>(next);
        static_cast<void>(writes);
        return true;
    }
};

} // namespace vantrel::burn
