#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Vector.h"
#include "engine/editor-data/ActionNode.h"

namespace engine {
class CallFunc;
class Scheduler;
} // namespace engine

namespace editor {

// One named UI animation of a layout file: its tracks share a unit time (seconds per
// frame index). Playing runs every track's actions and watches them each frame through
// the Director's scheduler until all are done; then it loops or calls back.
class ActionObject : public engine::Ref {
public:
    ActionObject();
    ~ActionObject() override;

    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    // Stores the unit time and hands it to every track (which rebuilds its actions).
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    float getCurrentTime() const { return _currentTime; }
    // The longest track's span (last - first frame index) times the unit time.
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    // Reads name, loop, unit time and tracks, binding the tracks to the root's widgets.
    void initWithDictionary(const rapidjson::Value& dic, engine::Ref* root);
    // The same from a binary layout's animation node ("loop" is true when its value is 1).
    void initWithBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, engine::Ref* root);

    // Appends the track (retained); null is refused.
    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);
    const engine::Vector<ActionNode*>& getActionNodeList() const { return _actionNodeList; }

    // Plays from the start; a playing animation starts over.
    void play();
    // The same, calling the function (retained; none for null) once the animation ends
    // without looping.
    void play(engine::CallFunc* func);
    // Stops every track where it is; no callback.
    void stop();
    // Poses every track at the time (seconds) and makes it the current time.
    void updateToFrameByTime(float time);

    // The per-frame watch while playing: counts the time, and once every track is done
    // loops or ends.
    void simulationActionUpdate(float dt);

private:
    // Appends a new track read by the function, with the animation's unit time.
    template <class Read>
    void addTrack(Read read);
    void startTracks();
    void finish();
    void updateTotalTime();

    engine::Vector<ActionNode*> _actionNodeList;
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    bool _anyTrackStarted = false;
    float _unitTime = 0.1f;
    float _currentTime = 0.0f;
    engine::Scheduler* _scheduler = nullptr; // retained
    engine::CallFunc* _callback = nullptr;   // retained
    float _totalTime = 0.0f;
};

} // namespace editor
