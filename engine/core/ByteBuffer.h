#pragma once

#include <cstdint>

namespace engine {

// Bytes owned by the buffer, allocated with malloc so that memory a C routine
// allocated can be adopted as it is.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    // Replaces the contents with a copy of size bytes; a size of 0 or less (or no
    // bytes) leaves the buffer empty, as does a failed allocation.
    void copy(const unsigned char* bytes, int64_t size);
    // Takes ownership of a malloc block as it is. Earlier contents are released.
    void adopt(unsigned char* bytes, int64_t size);
    void clear();

    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }
    // No pointer or no bytes: readers treat both alike.
    bool isNull() const { return _bytes == nullptr || _size <= 0; }

    static const ByteBuffer Null;

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

} // namespace engine
