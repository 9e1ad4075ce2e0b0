#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class RenderCommand;

// The commands of one render queue in three parts by global order: below 0, 0 (or not
// a number) and above 0. Indexing walks the parts in that order. Commands are not owned.
class RenderQueue {
public:
    void push_back(RenderCommand* command);
    // Sorts the negative and the positive part by global order; the zero part keeps
    // the order of adding.
    void sort();
    size_t size() const;
    // Null past the end.
    RenderCommand* operator[](size_t index) const;
    // Empties the parts, keeping their storage.
    void clear();

private:
    std::vector<RenderCommand*> _queueNegZ;
    std::vector<RenderCommand*> _queue0;
    std::vector<RenderCommand*> _queuePosZ;
};

} // namespace engine
