#include "engines/discwriter/DescriptorPatch.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vantrel::engines::discwriter {

namespace {

// The primary volume descriptor is the block at 16 × 2048 bytes.
constexpr qint64 kDescriptorStart = 16 * 2048;
constexpr int kDescriptorBytes = 2048;

struct Field {
    int offset;
    int width;
};
constexpr Field kSystemField{8, kSystemIdBytes};
constexpr Field kPublisherField{318, kPublisherIdBytes};
constexpr Field kApplicationField{574, kApplicationIdBytes};

struct PatchState {
    burn::burn_source* inner = nullptr;
    qint64 position = 0;
    struct Patch {
        Field field;
        QByteArray bytes; // exactly field.width bytes
    };
    Patch patches[3];
};

QByteArray padded(const QString& text, int width) {
    QByteArray bytes = cutUtf8(text, width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

PatchState* stateOf(burn::burn_source* source) {
    return static_cast<PatchState*>(source->data);
}

void patch(const PatchState& state, unsigned char* buffer, qint64 start, int length) {
    // libburn reads whole blocks: the descriptor arrives in one piece.
    if (start > kDescriptorStart || start + length < kDescriptorStart + kDescriptorBytes) {
        return;
    }
    unsigned char* const descriptor = buffer + (kDescriptorStart - start);
    if (descriptor[0] != 1 || std::memcmp(descriptor + 1, "CD001", 5) != 0) {
        return;
    }
    for (const PatchState::Patch& item : state.patches) {
        std::memcpy(descriptor + item.field.offset, item.bytes.constData(), item.field.width);
    }
}

int readPatched(burn::burn_source* source, unsigned char* buffer, int size) {
    PatchState* const state = stateOf(source);
    burn::burn_source* const inner = state->inner;
    const int got =
        inner->read ? inner->read(inner, buffer, size) : inner->read_xt(inner, buffer, size);
    if (got > 0) {
        patch(*state, buffer, state->position, got);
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

burn::burn_source* keepIdCase(burn::burn_source* image, const DiscContent& content) {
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
