#pragma once

#include "burnjob/BurnQuestions.h"

class QWidget;

namespace vantrel::burn {

// The burn job's questions as message boxes over the burn window, titled
// with the program's title (and answerable by a test's message script).
class BurnMessages : public BurnQuestions {
public:
    explicit BurnMessages(QWidget* owner) : m_owner(owner) {}
    bool InsertBlankDisc(QChar driveLetter) override;
    void DriveNotReady() override;
    bool ContinueOversize() override;
    bool BurnDespiteWarnings(const tracks::DiscPlan& plan) override;
    bool SplitInstead(int floorKbps, int discs) override;
    bool NextBlankDisc(const QString& volumeId, int next, int writes) override;

    static QString InsertBlankDiscText(QChar driveLetter);
    static QString DriveNotReadyText();
    static QString OversizeText();
    static QString WarningsText(const tracks::DiscPlan& plan);
    static QString SplitInsteadText(int floorKbps, int discs);
    static QString NextBlankDiscText(const QString& volumeId, int next, int writes);

private:
    QWidget* m_owner;
};

} // namespace vantrel::burn
