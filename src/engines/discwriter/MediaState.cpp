/*
 * Answers questions about one optical drive by grabbing it through GrabbedDrive for the length of
 * a single call and asking libburn. inspectMedia turns the disc status and profile into a
 * MediaState, writeSpeeds collects the drive's speed list, and ejectDrive asks for the tray to
 * open when the grab is released. If the grab fails, each returns its default result: a not-ready
 * state with capacity -1, an empty list, or no eject.
 */
#include "engines/discwriter/MediaState.h"

#include "engines/discwriter/GrabbedDrive.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vantrel::engines::discwriter {

namespace {

constexpr qint64 kBlockBytes = 2048;

// Profiles of discs that can only be read: CD-ROM, DVD-ROM, BD-ROM.
bool isReadOnlyProfile(int profile) {
    return profile == 0x08 || profile == 0x10 || profile == 0x40;
}

} // namespace

MediaState inspectMedia(const QString& address) {
    MediaState state;
    QString error;
    const auto grabbed = GrabbedDrive::grab(address, &error);
    if (!grabbed) {
        return state;
    }
    burn::burn_drive* const drive = grabbed->drive();
    burn::burn_disc_status status = burn::burn_disc_get_status(drive);
    // Waits at most 20 × 100 ms = 2 s while the drive still calls the disc unready.
    for (int i = 0; i < 20 && status == burn::BURN_DISC_UNREADY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = burn::burn_disc_get_status(drive);
    }
    int profile = 0;
    char profileName[80] = {};
    burn::burn_disc_get_profile(drive, &profile, profileName);
    switch (status) {
    case burn::BURN_DISC_BLANK:
    case burn::BURN_DISC_APPENDABLE:
    case burn::BURN_DISC_FULL:
        break;
    default:
        return state; // no disc, or one the drive cannot use
    }
    state.ready = true;
    state.blank = status == burn::BURN_DISC_BLANK;
    // An appendable CD-R is writable, an appendable CD-ROM (profile 0x08) is not, and a full disc
    // never is.
    state.writable = status != burn::BURN_DISC_FULL && !isReadOnlyProfile(profile);
    if (status != burn::BURN_DISC_BLANK) {
        int lastBlock = 0;
        if (burn::burn_get_read_capacity(drive, &lastBlock, 0) > 0 && lastBlock >= 0) {
            // Blocks count from zero, so a last block of 359,999 means 360,000 × 2048 =
            // 737,280,000 bytes used.
            state.used = (qint64(lastBlock) + 1) * kBlockBytes;
        }
    }
    // A full disc has 0 free without asking; a negative answer is clamped to 0, so a blank disc's
    // capacity is its free space alone.
    const qint64 free = status == burn::BURN_DISC_FULL
                            ? 0
                            : qint64(burn::burn_disc_available_space(drive, nullptr));
    state.capacity = state.used + std::max<qint64>(0, free);
    return state;
}

QList<int> writeSpeeds(const QString& address) {
    QList<int> speeds;
    QString error;
    const auto grabbed = GrabbedDrive::grab(address, &error);
    if (!grabbed) {
        return speeds;
    }
    burn::burn_speed_descriptor* list = nullptr;
    // The list is freed only when the call returned a positive count; duplicates are skipped and
    // the result is sorted ascending.
    if (burn::burn_drive_get_speedlist(grabbed->drive(), &list) > 0) {
        for (const burn::burn_speed_descriptor* item = list; item; item = item->next) {
            if (item->write_speed > 0 && !speeds.contains(item->write_speed)) {
                speeds.append(item->write_speed);
            }
        }
        burn::burn_drive_free_speedlist(&list);
    }
    std::sort(speeds.begin(), speeds.end());
    return speeds;
}

void ejectDrive(const QString& address) {
    QString error;
    const auto grabbed = GrabbedDrive::grab(address, &error);
    if (grabbed) {
        // The tray opens when grabbed goes out of scope at the end of this function.
        grabbed->ejectOnRelease();
    }
}

} // namespace vantrel::engines::discwriter
