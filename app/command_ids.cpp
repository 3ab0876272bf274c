/*
 * Swaps large command ids for item ids and back through two maps filled together: the first id
 * asked for gets 20000, the next 20001, and a repeat gets its earlier number.
 */
#include "app/command_ids.h"

#include <map>

namespace {
std::map<int, int>& CommandToItem() {
    static std::map<int, int> map;
    return map;
}
std::map<int, int>& ItemToCommand() {
    static std::map<int, int> map;
    return map;
}
} // namespace

int ToItemId(int nCommandId) {
    if (nCommandId < kFirstMappedId)
        return nCommandId;
    auto [it, bNew] = CommandToItem().try_emplace(nCommandId, kFirstMappedId + int(CommandToItem().size()));
    if (bNew)
        ItemToCommand()[it->second] = nCommandId;
    return it->second;
}

// An id that was never handed out comes back unchanged.
int FromItemId(int nItemId) {
    auto it = ItemToCommand().find(nItemId);
    return it == ItemToCommand().end() ? nItemId : it->second;
}
