/*
 * Splits commands by the sign of their global order as they arrive, so the zero part needs no
 * sorting. sort has to run after the last push_back and before indexing for the drawing order to
 * hold.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>

#include "engine/render/RenderCommand.h"

namespace engine {

namespace {

// A strict comparison, as std::stable_sort requires. Orders that are not a number would break it,
// but push_back puts those in the unsorted zero part.
bool compareRenderCommand(const RenderCommand* a, const RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

} // namespace

void RenderQueue::push_back(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        _queueNegZ.push_back(command);
    } else if (z > 0.0f) {
        _queuePosZ.push_back(command);
    } else {
        _queue0.push_back(command);
    }
}

void RenderQueue::sort()
{
    // Stable, so equal orders draw in the order they were queued, frame after frame.
    std::stable_sort(_queueNegZ.begin(), _queueNegZ.end(), compareRenderCommand);
    std::stable_sort(_queuePosZ.begin(), _queuePosZ.end(), compareRenderCommand);
}

size_t RenderQueue::size() const
{
    return _queueNegZ.size() + _queue0.size() + _queuePosZ.size();
}

RenderCommand* RenderQueue::operator[](size_t index) const
{
    if (index < _queueNegZ.size()) {
        return _queueNegZ[index];
    }
    // The index is made relative to the next part: with parts of 2, 3 and 1 commands, index 4
    // becomes 2 in the zero part and index 5 becomes 0 in the positive part.
    index -= _queueNegZ.size();
    if (index < _queue0.size()) {
        return _queue0[index];
    }
    index -= _queue0.size();
    if (index < _queuePosZ.size()) {
        return _queuePosZ[index];
    }
    return nullptr;
}

void RenderQueue::clear()
{
    _queueNegZ.clear();
    _queue0.clear();
    _queuePosZ.clear();
}

} // namespace engine
