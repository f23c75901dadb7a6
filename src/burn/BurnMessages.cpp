/*
 * Puts the burn job's questions to the user as message boxes owned by m_owner, with each
 * question's wording built by a static function so the text can be produced without showing a box.
 * The blank-disc prompts and the drive warning use OK and Cancel through ask, and only OK counts
 * as yes. The warnings, split and oversize questions use Yes and No, and only Yes counts as yes;
 * any other answer means no.
 */
#include "burn/BurnMessages.h"

#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "settings/DiscProfiles.h"
#include "tracks/DiscPlan.h"
#include "tracks/ProgramState.h"
#include "ui/ProgramMessage.h"

namespace vantrel::burn {

namespace {

// Every OK/Cancel box goes through here, with the icon chosen by the caller.
platform::MessageAnswer ask(QWidget* owner, const QString& text, platform::MessageIcon icon) {
    return tracks::AskProgramMessage(owner, text, icon, platform::MessageButtons::OkCancel);
}

} // namespace

// For drive D the text is "Insert a blank CD to drive D:" followed by 37 spaces.
QString BurnMessages::InsertBlankDiscText(QChar driveLetter) {
    // The blanks widen the box.
    return QStringLiteral("Insert a blank CD to drive ") + driveLetter + QLatin1Char(':') +
           QString(37, QLatin1Char(' '));
}

QString BurnMessages::DriveNotReadyText() {
    return QStringLiteral("The drive is not ready.");
}

QString BurnMessages::OversizeText() {
    return QStringLiteral("The total size of the tracks is bigger than the capacity size of the "
                          "CD disk... \n\nContinue anyway (not recommended)?");
}

QString BurnMessages::WarningsText(const tracks::DiscPlan& plan) {
    // Counts only Warning-level findings; findings at other levels do not add to the number shown.
    qsizetype warnings = 0;
    for (const tracks::DiscFinding& finding : plan.findings) {
        warnings += finding.level == tracks::DiscFinding::Level::Warning ? 1 : 0;
    }
    return QStringLiteral("The disc does not quite suit \"%1\": %2 warning(s), listed in the "
                          "window with what will be done about each.\n\nBurn anyway?")
        .arg(settings::profileDisplayName(plan.profile.id))
        .arg(warnings);
}

bool BurnMessages::BurnDespiteWarnings(const tracks::DiscPlan& plan) {
    return tracks::AskProgramMessage(m_owner, WarningsText(plan), platform::MessageIcon::Warning,
                                     platform::MessageButtons::YesNo) ==
           platform::MessageAnswer::Yes;
}

// With floorKbps 128 and discs 3 the question reads "even at 128 kbit/s" and offers to split over
// 3 discs.
QString BurnMessages::SplitInsteadText(int floorKbps, int discs) {
    return QStringLiteral("The list does not fit the disc, even at %1 kbit/s.\n\nSplit it over %2 "
                          "discs instead, in list order?")
        .arg(floorKbps)
        .arg(discs);
}

// With volume ID "Mix", next 2 and writes 3 the text is: Insert a blank disc for "Mix" (disc 2 of
// 3).
QString BurnMessages::NextBlankDiscText(const QString& volumeId, int next, int writes) {
    return QStringLiteral("Insert a blank disc for \"%1\" (disc %2 of %3).")
        .arg(volumeId)
        .arg(next)
        .arg(writes);
}

bool BurnMessages::SplitInstead(int floorKbps, int discs) {
    return tracks::AskProgramMessage(
               m_owner, SplitInsteadText(floorKbps, discs), platform::MessageIcon::Question,
               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

bool BurnMessages::NextBlankDisc(const QString& volumeId, int next, int writes) {
    return ask(m_owner, NextBlankDiscText(volumeId, next, writes),
               platform::MessageIcon::Information) == platform::MessageAnswer::Ok;
}

bool BurnMessages::InsertBlankDisc(QChar driveLetter) {
    return ask(m_owner, InsertBlankDiscText(driveLetter), platform::MessageIcon::None) ==
           platform::MessageAnswer::Ok;
}

void BurnMessages::DriveNotReady() {
    // The answer is discarded: either button only acknowledges the message.
    ask(m_owner, DriveNotReadyText(), platform::MessageIcon::Information);
}

bool BurnMessages::ContinueOversize() {
    // A question: Yes and No, not OK and Cancel.
    return tracks::AskProgramMessage(m_owner, OversizeText(), platform::MessageIcon::Warning,
                                     platform::MessageButtons::YesNo) ==
           platform::MessageAnswer::Yes;
}

} // namespace vantrel::burn
