/*
 * Holds the loaded animations in one shared registry, grouped by the file they came from. Both
 * loaders build a file's complete list before storing it under the file's name. Playing and
 * stopping share one lookup, first the file and then the animation's name, and hand back the
 * animation they acted on, or null when the lookup failed.
 */
#include "engine/editor-data/ActionManagerEx.h"

#include "engine/core/Log.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"

namespace editor {

namespace {

ActionManagerEx* s_sharedActionManagerEx = nullptr;

// "ui/menu.json" gives "menu.json"; a name without a slash comes back whole.
std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ActionManagerEx* ActionManagerEx::getInstance()
{
    if (s_sharedActionManagerEx == nullptr) {
        s_sharedActionManagerEx = new ActionManagerEx();
    }
    return s_sharedActionManagerEx;
}

// Clearing the pointer lets a later getInstance create a fresh manager instead of returning the
// released one.
void ActionManagerEx::destroyInstance()
{
    if (s_sharedActionManagerEx != nullptr) {
        s_sharedActionManagerEx->release();
        s_sharedActionManagerEx = nullptr;
    }
}

ActionManagerEx::~ActionManagerEx()
{
    releaseActions();
}

void ActionManagerEx::initWithDictionary(const char* jsonName, const rapidjson::Value& dic, engine::Ref* root)
{
    if (jsonName == nullptr) {
        engine::log("ActionManagerEx: animations without a file name refused");
        return;
    }
    // Keyed by the whole name: two files of one base name in different folders stay apart.
    const std::string key(jsonName);
    engine::Vector<ActionObject*> actions;
    // A null value passes silently as a file without animations. Neither case returns early, so
    // the entry is still written below and replaces what an earlier load left there.
    if (!dic.IsNull() && !dic.IsObject()) {
        engine::log("ActionManagerEx: \"animation\" of %s is not an object; the file has no animations", jsonName);
    }
    DictionaryHelper* helper = DictionaryHelper::getInstance();
    const int actionCount = helper->getArrayCount(dic, "actionlist");
    for (int i = 0; i < actionCount; ++i) {
        const rapidjson::Value& actionDic = helper->getSubDictionary(dic, "actionlist", i);
        if (!actionDic.IsObject()) {
            engine::log("ActionManagerEx: animation %d of %s is not an object; skipped", i, jsonName);
            continue;
        }
        auto* action = new ActionObject();
        // Gives up the reference that new created; from here the list is what keeps the animation.
        action->autorelease();
        action->initWithDictionary(actionDic, root);
        actions.pushBack(action);
    }
    // Loading the same name again replaces its animations rather than adding to them.
    _actionDic[key] = actions;
}

void ActionManagerEx::initWithBinary(const char* file, engine::Ref* root, const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& animation)
{
    if (file == nullptr) {
        engine::log("ActionManagerEx: animations without a file name refused");
        return;
    }
    engine::Vector<ActionObject*> actions;
    // Without this child the list stays empty but is still stored, so a later lookup reports a
    // missing animation, not a file that was never loaded.
    if (const LayoutBinaryNode* list = animation.findChild(loader, "actionlist")) {
        const LayoutBinaryNode* children = list->getChildArray(loader);
        for (int i = 0; i < list->getChildNum(); ++i) {
            auto* action = new ActionObject();
            action->autorelease();
            action->initWithBinary(loader, children[i], root);
            actions.pushBack(action);
        }
    }
    _actionDic[file] = actions;
}

// The exact name wins; otherwise folders are ignored on both sides. With only "a/menu.json"
// loaded, "menu.json" and even "b/menu.json" find it. The pointer refers into _actionDic, so it
// must not be kept across releaseActions.
const engine::Vector<ActionObject*>* ActionManagerEx::findFile(const std::string& jsonName) const
{
    const auto exact = _actionDic.find(jsonName);
    if (exact != _actionDic.end()) {
        return &exact->second;
    }
    const std::string wanted = baseName(jsonName);
    const engine::Vector<ActionObject*>* found = nullptr;
    for (const auto& entry : _actionDic) {
        if (baseName(entry.first) != wanted) {
            continue;
        }
        // The search runs on after the first match to notice a second one; stopping early would
        // let the map's unspecified order pick the file.
        if (found != nullptr) {
            engine::log("ActionManagerEx: several loaded files are named %s; give the file's folder too",
                jsonName.c_str());
            return nullptr;
        }
        found = &entry.second;
    }
    return found;
}

ActionObject* ActionManagerEx::getActionByName(const char* jsonName, const char* actionName) const
{
    if (jsonName == nullptr || actionName == nullptr) {
        engine::log("ActionManagerEx: an animation looked up without a file or animation name");
        return nullptr;
    }
    const engine::Vector<ActionObject*>* actions = findFile(jsonName);
    if (actions == nullptr) {
        engine::log("ActionManagerEx: no animations of %s are loaded", jsonName);
        return nullptr;
    }
    // When two animations of a file share a name, the one listed first is returned.
    for (ActionObject* action : *actions) {
        if (action->getName() == actionName) {
            return action;
        }
    }
    engine::log("ActionManagerEx: %s has no animation %s", jsonName, actionName);
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName)
{
    return playActionByName(jsonName, actionName, nullptr);
}

// When the lookup fails, func is left unused and the null result is the caller's only sign that
// nothing plays.
ActionObject* ActionManagerEx::playActionByName(const char* jsonName, const char* actionName, engine::CallFunc* func)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action != nullptr) {
        action->play(func);
    }
    return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* jsonName, const char* actionName)
{
    ActionObject* action = getActionByName(jsonName, actionName);
    if (action != nullptr) {
        action->stop();
    }
    return action;
}

void ActionManagerEx::releaseActions()
{
    // Moved out first: an animation's end may reach the manager while the map is cleared.
    std::unordered_map<std::string, engine::Vector<ActionObject*>> actions;
    // The lists are destroyed when the local goes out of scope. By then _actionDic is already
    // empty, so a lookup made from an animation's end finds no file instead of reading a
    // half-cleared map.
    actions.swap(_actionDic);
}

} // namespace editor
