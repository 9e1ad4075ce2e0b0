/*
 * Manages one malloc block with its size. Copies and moves, clearing included, end in adopt, which
 * frees the old block and stores the new one, so pointer and size change together.
 */
#include "engine/core/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

const ByteBuffer ByteBuffer::Null;

ByteBuffer::ByteBuffer(const ByteBuffer& other)
{
    copy(other._bytes, other._size);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : _bytes(other._bytes)
    , _size(other._size)
{
    // The source must let go of the block, or both destructors would free it.
    other._bytes = nullptr;
    other._size = 0;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        // The source is emptied before adopt releases this buffer's old block, leaving one owner.
        unsigned char* bytes = other._bytes;
        const int64_t size = other._size;
        other._bytes = nullptr;
        other._size = 0;
        adopt(bytes, size);
    }
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    std::free(_bytes);
}

void ByteBuffer::copy(const unsigned char* bytes, int64_t size)
{
    unsigned char* copied = nullptr;
    if (bytes != nullptr && size > 0) {
        copied = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (copied == nullptr) {
            log("ByteBuffer: cannot allocate %lld bytes", static_cast<long long>(size));
        } else {
            // Copied before the old block goes, so copying a part of itself works.
            std::memcpy(copied, bytes, static_cast<size_t>(size));
        }
    }
    adopt(copied, copied != nullptr ? size : 0);
}

void ByteBuffer::adopt(unsigned char* bytes, int64_t size)
{
    // Adopting the block already held only changes the size; freeing it here would leave a
    // dangling pointer.
    if (bytes != _bytes) {
        std::free(_bytes);
    }
    _bytes = bytes;
    // A null block forces the size to 0, whatever the caller passed.
    _size = bytes != nullptr ? size : 0;
}

void ByteBuffer::clear()
{
    adopt(nullptr, 0);
}

} // namespace engine
