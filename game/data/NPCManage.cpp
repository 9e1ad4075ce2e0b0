/*
 * Turns rows of the guest table into records and picks which guest comes next. init reads the
 * special guest, setGuankaNPC builds the weighted pool of the running level, and getNPC draws from
 * that pool without changing it. loadNPC fills a separate list and leaves the pool alone. getNPC
 * returns references into the members, so a caller copies what it must keep across the next
 * setGuankaNPC call.
 */
#include "game/data/NPCManage.h"

#include "engine/core/Log.h"
#include "engine/core/__Dictionary.h"
#include "game/base/GameRandom.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"

// A null row still gives a record with the asked id, its texts empty and its numbers 0. weight
// stays 0 until setGuankaNPC sets it.
NPCData NPCManage::readKind(const engine::__Dictionary* row, int id)
{
    NPCData kind;
    kind.id = id;
    if (row != nullptr) {
        kind.name = SXml::cellText(*row, "name");
        kind.image = SXml::cellText(*row, "image");
        kind.kaiqidengji = SXml::cellInt(*row, "kaiqidengji");
        kind.details = SXml::cellText(*row, "details");
        kind.leixing = SXml::cellInt(*row, "leixing");
    }
    return kind;
}

NPCData NPCManage::readKind(const SXml* table, int id)
{
    const engine::__Dictionary* row = table != nullptr ? table->getRecord(id) : nullptr;
    if (row == nullptr) {
        engine::log("guest kind %d is not in %s", id, kTable);
    }
    return readKind(row, id);
}

bool NPCManage::init()
{
    const SXml* table = SXmlManage::getInstance()->getXml(kTable);
    _specialGuest = readKind(table, kSpecialGuestId);
    return table != nullptr;
}

void NPCManage::setGuankaNPC(const std::vector<int>& ids)
{
    _levelPool.clear();
    const SXml* table = SXmlManage::getInstance()->getXml(kTable);
    std::vector<int> known;
    for (const int id : ids) {
        // A kind the table lacks would come without a name or a picture: it stays away.
        if (table != nullptr && table->getRecord(id) == nullptr) {
            engine::log("guest kind %d of the level is not in %s and does not come", id, kTable);
            continue;
        }
        known.push_back(id);
    }
    if (known.empty()) {
        engine::log("a level without guest kinds: only the special guest can come");
        return;
    }
    // Integer division: 3 kinds weigh 33 each, 99 in all, so getNPC sums the weights instead of
    // assuming 100. Dropped ids do not count; an id listed twice gets two records and so a double
    // chance.
    const int weight = 100 / static_cast<int>(known.size());
    for (const int id : known) {
        NPCData kind = readKind(table, id);
        kind.weight = weight;
        _levelPool.push_back(kind);
    }
}

const NPCData& NPCManage::getNPC(int excludeId, int wantId, int specialChance) const
{
    if (wantId != 0) {
        for (const NPCData& kind : _levelPool) {
            if (kind.id == wantId) {
                return kind;
            }
        }
    }
    if (gameRand() % 100 < specialChance) {
        return _specialGuest;
    }
    if (_levelPool.empty()) {
        engine::log("no guest kinds in the level pool: the special guest comes");
        return _specialGuest;
    }
    int sum = 0;
    for (const NPCData& kind : _levelPool) {
        if (kind.id != excludeId) {
            sum += kind.weight;
        }
    }
    // With three kinds of weight 33 and the first excluded, sum is 66; an x of 40 passes the
    // second kind (total 33) and picks the third (total 66). The test for 0 avoids a modulo by
    // zero.
    const int x = sum > 0 ? gameRand() % sum : gameRand();
    int total = 0;
    for (const NPCData& kind : _levelPool) {
        if (kind.id == excludeId) {
            continue;
        }
        total += kind.weight;
        if (x < total) {
            return kind;
        }
    }
    // Reached when the pool holds no kind but the excluded one, which then comes again.
    return _levelPool.front();
}

void NPCManage::loadNPC(int restaurantLevel, std::vector<NPCData>& out)
{
    _allKinds.clear();
    out.clear();
    SXmlManage* tables = SXmlManage::getInstance();
    // Called for the cache alone: a later getXml with the same path finds the table already
    // parsed.
    tables->getXml("xml/NPCgailv.xml");
    tables->getXml("xml/pingjia.xml");
    const SXml* table = tables->getXml(kTable);
    if (table == nullptr) {
        return;
    }
    for (const engine::__Dictionary* row : table->rows()) {
        NPCData kind = readKind(row, SXml::cellInt(*row, "id"));
        _allKinds.push_back(kind);
        if (kind.kaiqidengji <= restaurantLevel) {
            out.push_back(kind);
        }
    }
}
