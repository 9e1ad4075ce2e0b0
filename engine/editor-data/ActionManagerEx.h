#pragma once

#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "engine/core/Vector.h"
#include "engine/editor-data/ActionObject.h"

namespace engine {
class CallFunc;
}

namespace editor {

// The UI animations of every loaded layout file, by file name, for the rest of the run.
// A layout reader hands each file's "animation" object here with the file's new widget
// tree; the game then plays an animation by file and animation name.
class ActionManagerEx : public engine::Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();

    // Parses the file's animations and binds them to the root's widget tree. A file loaded
    // again replaces its earlier animations, whose widgets are usually gone by then. A
    // null "animation" gives the file no animations.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, engine::Ref* root);
    // The same from a binary layout's "animation" node: one animation per child of its
    // first "actionlist".
    void initWithBinary(const char* file, engine::Ref* root, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& animation);

    // The animation of that name in the file, or null (logged). The file is the name given
    // to initWithDictionary, or its base name when no other loaded file shares it.
    ActionObject* getActionByName(const char* jsonName, const char* actionName) const;
    // The animation, played (with the callback at its end); null when there is none.
    ActionObject* playActionByName(const char* jsonName, const char* actionName);
    ActionObject* playActionByName(const char* jsonName, const char* actionName, engine::CallFunc* func);
    ActionObject* stopActionByName(const char* jsonName, const char* actionName);

    // Forgets every file's animations.
    void releaseActions();

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override;

    // The stored animations of the file, or null.
    const engine::Vector<ActionObject*>* findFile(const std::string& jsonName) const;

    std::unordered_map<std::string, engine::Vector<ActionObject*>> _actionDic;
};

} // namespace editor
