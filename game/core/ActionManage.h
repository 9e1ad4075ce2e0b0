#pragma once

#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "game/base/Singleton.h"

namespace editor {
class Armature;
} // namespace editor

namespace engine {
class FiniteTimeAction;
class Node;
class Sequence;
} // namespace engine

// The shared effects: pools of effect armatures built once and lent to the screens, and
// the flying coins. A lent armature stays in its pool; the borrower adds it to a parent
// and removes it when done. An armature is lent only while it has no parent.
class ActionManage : public Singleton<ActionManage> {
public:
    // How many coins one flight throws.
    static constexpr int kFlightCoins = 7;

    ActionManage() = default;
    ~ActionManage() override = default;

    // Empties the pools and builds them again from the loaded armature data.
    void initArmatures();
    // The armature files the pools are built from.
    static std::vector<std::string> armatureFiles();

    // The pooled armature at index, or null (logged) when there is none or it is in use.
    editor::Armature* getJinbiArmature(int index);
    editor::Armature* getJinbiArmature2(int index);
    editor::Armature* getBaoxiangArmature(int index);
    editor::Armature* getRenwuArmature(int index);

    // Lends the armature of the first coin pool or the plain pool at scale 1.0 and the
    // position, added to parent; null when it cannot be lent.
    editor::Armature* addJinbiArmature(engine::Node* parent, const engine::Vec2& position, int index);
    editor::Armature* addQitaArmature(engine::Node* parent, const engine::Vec2& position, int index);

    // Seven coins burst from `from`, drop, fly to `to` and vanish as they are collected.
    // A coin still busy with an earlier flight sits this one out.
    void feijinbi(engine::Node* parent, engine::Vec2 from, engine::Vec2 to);

    // One coin's path, drawn from the game's random function (six draws): a burst to a
    // point within 100 of from, a small drop, then the flight to `to` while it shrinks to
    // half size after 0.3 s; then arrived, when given.
    static engine::Sequence* coinFlight(const engine::Vec2& from, const engine::Vec2& to,
        engine::FiniteTimeAction* arrived);

protected:
    void afterCreate() override { initArmatures(); }

private:
    using Pool = engine::Vector<editor::Armature*>;

    static void append(Pool& pool, const char* armatureName, int count, const char* movement = nullptr,
        const char* name = nullptr);
    static editor::Armature* lend(const Pool& pool, const char* poolName, int index);
    static editor::Armature* lendTo(const Pool& pool, const char* poolName, engine::Node* parent,
        const engine::Vec2& position, int index);
    static void flyCoin(editor::Armature* coin, engine::Node* parent, const engine::Vec2& from, const engine::Vec2& to);

    Pool _jinbi;
    Pool _jinbi2;
    Pool _qita;
    Pool _baoxiang;
    Pool _renwu;
};
