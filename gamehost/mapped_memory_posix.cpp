#include "mapped_memory.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace gamehost {

namespace {

// Neither Linux nor Windows ever maps the first 64 KiB: small integers pushed as addresses
// are caught without a look at the map.
constexpr uint64_t LOWEST_MAPPED_ADDRESS = 0x10000;

struct Region {
    uint64_t begin;
    uint64_t end;
    bool readable;
    bool writable;
};

// The process's mappings, read again from /proc/self/maps when an address falls outside them
// or in a region that did not allow the access: memory mapped since the last reading is found
// on the second look, and so is memory made accessible since (a thread's malloc arena grows by
// opening more of a region it reserved without access).
class MemoryMap {
public:
    // Whether the address lies in a region that allows the access; `found` gets that region.
    bool contains(uint64_t address, bool needWritable, Region& found) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Region* region = find(address);
        if (!region || !allows(*region, needWritable)) {
            reload();
            region = find(address);
        }
        if (!region || !allows(*region, needWritable)) return false;
        found = *region;
        return true;
    }

private:
    static bool allows(const Region& region, bool needWritable) {
        return region.readable && (!needWritable || region.writable);
    }

    const Region* find(uint64_t address) const {
        auto after = std::upper_bound(regions_.begin(), regions_.end(), address,
                                      [](uint64_t value, const Region& region) { return value < region.begin; });
        if (after == regions_.begin()) return nullptr;
        const Region& region = *std::prev(after);
        return address < region.end ? &region : nullptr;
    }

    void reload() {
        regions_.clear();
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            std::istringstream fields(line);
            std::string range, permissions;
            fields >> range >> permissions;
            size_t dash = range.find('-');
            if (dash == std::string::npos || permissions.size() < 2) continue;
            Region region{std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16),
                          permissions[0] == 'r', permissions[1] == 'w'};
            regions_.push_back(region);
        }
        std::sort(regions_.begin(), regions_.end(), [](const Region& a, const Region& b) { return a.begin < b.begin; });
    }

    std::mutex mutex_;
    std::vector<Region> regions_;
};

bool mapped(uint64_t address, bool needWritable) {
    if (address < LOWEST_MAPPED_ADDRESS) return false;
    // Most addresses lie on the stack of the thread that pushes them, or among a few texts and
    // tables, so the regions of the last sound addresses are tried first, without the lock.
    constexpr size_t kRecentRegions = 4;
    thread_local Region recent[kRecentRegions] = {};
    thread_local size_t replaced = 0;
    for (const Region& region : recent)
        if (address >= region.begin && address < region.end && (!needWritable || region.writable)) return true;
    static MemoryMap map;
    Region found{};
    if (!map.contains(address, needWritable, found)) return false;
    recent[replaced] = found;
    replaced = (replaced + 1) % kRecentRegions;
    return true;
}

}  // namespace

bool readableAddress(uint64_t address) { return mapped(address, false); }

bool writableAddress(uint64_t address) { return mapped(address, true); }

}  // namespace gamehost
