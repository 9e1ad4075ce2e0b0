#pragma once

#include <vector>

#include "game/data/NPCData.h"
#include "game/base/Singleton.h"

class SXml;

namespace engine {
class __Dictionary;
} // namespace engine

// Guest kinds: the pool of the running level, the special guest (row 11) and every
// kind, with the weighted pick of the guest for a free seat.
class NPCManage : public Singleton<NPCManage> {
public:
    static constexpr const char* kTable = "xml/NPC.xml";
    static constexpr int kSpecialGuestId = 11;

    // Reloads the special guest.
    bool init();
    // One pool record per id, in list order, each weighing 100 / (number of ids).
    void setGuankaNPC(const std::vector<int>& ids);
    // The wanted kind when the pool has it; else the special guest at specialChance
    // percent; else a weighted pick among the pool kinds other than excludeId.
    const NPCData& getNPC(int excludeId, int wantId, int specialChance) const;
    // Rebuilds every kind and appends to out those open at the restaurant's level.
    void loadNPC(int restaurantLevel, std::vector<NPCData>& out);

    const std::vector<NPCData>& getLevelPool() const { return _levelPool; }
    const NPCData& getSpecialGuest() const { return _specialGuest; }
    const std::vector<NPCData>& getAllKinds() const { return _allKinds; }

protected:
    void afterCreate() override { init(); }

private:
    static NPCData readKind(const engine::__Dictionary* row, int id);
    // Logs a kind the table does not hold.
    static NPCData readKind(const SXml* table, int id);

    std::vector<NPCData> _levelPool;
    NPCData _specialGuest;
    std::vector<NPCData> _allKinds;
};
