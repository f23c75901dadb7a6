#include "engines/discwriter/DescriptorPatch.h"

#include "engines/discwriter/DiscNames.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vantrel::engines::discwriter {

namespace {

constexpr qint64 kBlockBytes = 2048;
// The primary volume descriptor is the block at 16 × 2048 bytes.
constexpr qint64 kDescriptorBlock = 16;
// The superblock tag follows the volume descriptors, well before this block.
constexpr qint64 kLastSuperblockTagBlock = 64;
constexpr qint64 kEntriesPerBlock = kBlockBytes / 16;

struct Field {
    int offset;
    int width;
};
constexpr Field kSystemField{8, kSystemIdBytes};
constexpr Field kVolumeField{40, kVolumeIdBytes};
constexpr Field kPublisherField{318, kPublisherIdBytes};
constexpr Field kApplicationField{574, kApplicationIdBytes};

// One MD5 computation of libisofs.
class Md5 {
public:
    Md5() { iso_md5_start(&m_context); }
    ~Md5() {
        if (m_context) {
            char ignored[16];
            iso_md5_end(&m_context, ignored);
        }
    }
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    void add(const unsigned char* data, qint64 length) {
        if (m_context) {
            iso_md5_compute(m_context, reinterpret_cast<char*>(const_cast<unsigned char*>(data)),
                            static_cast<int>(length));
        }
    }
    // The checksum of what was added so far; adding can go on.
    QByteArray sumSoFar() const {
        QByteArray sum(16, '\0');
        void* copy = nullptr;
        if (m_context && iso_md5_clone(m_context, &copy) > 0) {
            iso_md5_end(&copy, sum.data());
        }
        return sum;
    }

private:
    void* m_context = nullptr;
};

struct PatchState {
    burn::burn_source* inner = nullptr;
    qint64 position = 0;
    struct Patch {
        Field field;
        QByteArray bytes; // exactly field.width bytes
    };
    Patch patches[4];

    ChecksumLayout layout;
    Md5 session;         // the stream as it leaves, from block 0
    Md5 array;           // entries 0 to N of the checksum array
    qint64 nextTag = -1; // the block the last tag named as the next one
    bool sawSuperblockTag = false;
};

QByteArray padded(const QString& text, int width) {
    QByteArray bytes = cutUtf8(text, width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

PatchState* stateOf(burn::burn_source* source) {
    return static_cast<PatchState*>(source->data);
}

void writeHex(const QByteArray& sum, unsigned char* at) {
    const QByteArray hex = sum.toHex();
    std::memcpy(at, hex.constData(), 32);
}

void patchDescriptor(const PatchState& state, unsigned char* descriptor) {
    if (descriptor[0] != 1 || std::memcmp(descriptor + 1, "CD001", 5) != 0) {
        return;
    }
    for (const PatchState::Patch& item : state.patches) {
        std::memcpy(descriptor + item.field.offset, item.bytes.constData(), item.field.width);
    }
}

// A checksum tag at `block` gets the checksum of everything before it, as
// it now leaves, and a new checksum of itself. Tags are lines of text:
// "<kind> pos=.. range_start=.. range_size=.. [next=..] md5=<32 hex> self=<32 hex>\n".
void repairTag(PatchState& state, unsigned char* data, qint64 block) {
    int type = 0;
    uint32_t pos = 0;
    uint32_t rangeStart = 0;
    uint32_t rangeSize = 0;
    uint32_t next = 0;
    char recorded[16];
    if (iso_util_decode_md5_tag(reinterpret_cast<char*>(data), &type, &pos, &rangeStart, &rangeSize,
                                &next, recorded, 0) != 1 ||
        pos != block || rangeStart != 0 || rangeStart + rangeSize != block) {
        return;
    }
    char* const text = reinterpret_cast<char*>(data);
    char* const md5 = std::strstr(text, " md5=");
    char* const self = md5 ? std::strstr(md5, " self=") : nullptr;
    if (!md5 || !self || self - md5 != 5 + 32) {
        return;
    }
    writeHex(state.session.sumSoFar(), reinterpret_cast<unsigned char*>(md5 + 5));
    Md5 ofTag;
    ofTag.add(data, (md5 + 5 + 32) - text);
    writeHex(ofTag.sumSoFar(), reinterpret_cast<unsigned char*>(self + 6));
    if (type == 2) {
        state.sawSuperblockTag = true;
    }
    state.nextTag = (type == 2 || type == 3) ? qint64(next) : -1;
}

// Entry 0 of the array is the session's checksum up to the array; the last
// entry is the checksum of all entries before it.
void repairArray(PatchState& state, unsigned char* data, qint64 block) {
    const qint64 first = (block - state.layout.arrayBlock) * kEntriesPerBlock;
    const qint64 last = state.layout.entries - 1;
    for (qint64 i = 0; i < kEntriesPerBlock && first + i <= last; ++i) {
        unsigned char* const entry = data + i * 16;
        if (first + i == 0) {
            const QByteArray sum = state.session.sumSoFar();
            std::memcpy(entry, sum.constData(), 16);
        }
        if (first + i == last) {
            const QByteArray sum = state.array.sumSoFar();
            std::memcpy(entry, sum.constData(), 16);
        } else {
            state.array.add(entry, 16);
        }
    }
}

void processBlock(PatchState& state, unsigned char* data, qint64 block) {
    if (block == kDescriptorBlock) {
        patchDescriptor(state, data);
    }
    const ChecksumLayout& layout = state.layout;
    if (layout.arrayBlock >= 0) {
        const qint64 arrayBlocks = (layout.entries + kEntriesPerBlock - 1) / kEntriesPerBlock;
        if (block >= layout.arrayBlock && block < layout.arrayBlock + arrayBlocks) {
            repairArray(state, data, block);
        } else if ((!state.sawSuperblockTag && block > kDescriptorBlock &&
                    block < kLastSuperblockTagBlock) ||
                   block == state.nextTag) {
            repairTag(state, data, block);
        }
    }
    state.session.add(data, kBlockBytes);
}

int readPatched(burn::burn_source* source, unsigned char* buffer, int size) {
    PatchState* const state = stateOf(source);
    burn::burn_source* const inner = state->inner;
    const int got =
        inner->read ? inner->read(inner, buffer, size) : inner->read_xt(inner, buffer, size);
    if (got > 0) {
        // libburn reads whole blocks of a data track, so every block arrives
        // in one piece and in order.
        if (state->position % kBlockBytes == 0) {
            for (qint64 offset = 0; offset + kBlockBytes <= got; offset += kBlockBytes) {
                processBlock(*state, buffer + offset, (state->position + offset) / kBlockBytes);
            }
        }
        state->position += got;
    }
    return got;
}

off_t sizeOf(burn::burn_source* source) {
    burn::burn_source* const inner = stateOf(source)->inner;
    return inner->get_size(inner);
}

int setSize(burn::burn_source* source, off_t size) {
    burn::burn_source* const inner = stateOf(source)->inner;
    return inner->set_size ? inner->set_size(inner, size) : 0;
}

int cancelInner(burn::burn_source* source) {
    burn::burn_source* const inner = stateOf(source)->inner;
    if (inner->version >= 1 && inner->cancel) {
        return inner->cancel(inner);
    }
    return 0;
}

void freeState(burn::burn_source* source) {
    PatchState* const state = stateOf(source);
    burn::burn_source_free(state->inner);
    delete state;
    source->data = nullptr;
}

} // namespace

burn::burn_source* keepIdCase(burn::burn_source* image, const DiscContent& content,
                              const ChecksumLayout& layout) {
    auto* const state = new (std::nothrow) PatchState;
    // libburn releases a source with free(): it must come from calloc.
    auto* const source = static_cast<burn::burn_source*>(std::calloc(1, sizeof(burn::burn_source)));
    if (!state || !source) {
        delete state;
        std::free(source);
        burn::burn_source_free(image);
        return nullptr;
    }
    state->inner = image;
    state->patches[0] = {kSystemField, padded(content.systemId, kSystemField.width)};
    state->patches[1] = {kPublisherField, padded(content.publisherId, kPublisherField.width)};
    state->patches[2] = {kApplicationField, padded(content.applicationId, kApplicationField.width)};
    // The primary tree's label in the characters that tree allows; the
    // Joliet descriptor keeps the label as typed.
    state->patches[3] = {kVolumeField, padded(isoVolumeLabel(content.volumeId), kVolumeIdBytes)};
    state->layout = layout;
    source->refcount = 1;
    source->read = nullptr;
    source->read_sub = nullptr;
    source->get_size = sizeOf;
    source->set_size = setSize;
    source->free_data = freeState;
    source->next = nullptr;
    source->data = state;
    source->version = 1;
    source->read_xt = readPatched;
    source->cancel = cancelInner;
    return source;
}

} // namespace vantrel::engines::discwriter
