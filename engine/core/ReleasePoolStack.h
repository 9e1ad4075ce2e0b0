#pragma once

#include <vector>

namespace engine {

class ReleasePool;

// The stack of release pools; the last one receives autoreleased objects.
class ReleasePoolStack {
public:
    static ReleasePoolStack* getInstance();
    // Drains and deletes every pool; a later getInstance starts afresh.
    static void destroyInstance();

    ReleasePool* getCurrentPool() const { return _pools.back(); }
    bool isObjectInPools(const class Ref* object) const;

    void push(ReleasePool* pool);
    void pop();

private:
    ReleasePoolStack();
    ~ReleasePoolStack();

    std::vector<ReleasePool*> _pools;
};

} // namespace engine
