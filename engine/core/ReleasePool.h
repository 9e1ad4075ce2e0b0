#pragma once

#include <string>
#include <vector>

namespace engine {

class Ref;

// Objects waiting for their deferred release; each entry stands for one reference.
class ReleasePool {
public:
    explicit ReleasePool(const std::string& name);
    ~ReleasePool();

    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    void addObject(Ref* object);
    // Releases every entry listed when the drain began. Objects autoreleased while it
    // runs stay listed for the next drain.
    void clear();

    bool contains(const Ref* object) const;
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

} // namespace engine
