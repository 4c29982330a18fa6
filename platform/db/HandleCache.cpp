// See HandleCache.h. One lock guards every handle's entries: a handle is lent to one connection
// at a time, so the lock is held only for the few steps of a lookup.
#include "platform/db/HandleCache.h"

#include <QHash>
#include <mutex>
#include <unordered_map>

namespace platform::db::engine::cache {

namespace {

struct Slot {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
    quint64 lastUse = 0;
};

struct PlanSlot {
    std::shared_ptr<const QueryPlan> plan;
    quint64 lastUse = 0;
};

struct HandleEntries {
    QHash<QString, Slot> statements;
    QHash<QString, PlanSlot> plans;
    quint64 clock = 0;
};

std::mutex gMutex;

std::unordered_map<sqlite3*, HandleEntries>& handles() {
    // Never destroyed: handles pooled by globals may close after static destruction began.
    static auto* entries = new std::unordered_map<sqlite3*, HandleEntries>;
    return *entries;
}

// The least recently used entry that the predicate lets go, end() when there is none.
template <typename Hash, typename Free> typename Hash::iterator leastRecent(Hash& hash, Free free) {
    auto oldest = hash.end();
    for (auto it = hash.begin(); it != hash.end(); ++it)
        if (free(*it) && (oldest == hash.end() || it->lastUse < oldest->lastUse))
            oldest = it;
    return oldest;
}

} // namespace

sqlite3_stmt* take(sqlite3* db, const QString& sql) {
    std::lock_guard lock(gMutex);
    HandleEntries& entries = handles()[db];
    const auto slot = entries.statements.find(sql);
    if (slot == entries.statements.end() || slot->busy)
        return nullptr;
    slot->busy = true;
    slot->lastUse = ++entries.clock;
    return slot->stmt;
}

bool keep(sqlite3* db, const QString& sql, sqlite3_stmt* stmt) {
    std::lock_guard lock(gMutex);
    HandleEntries& entries = handles()[db];
    if (entries.statements.contains(sql))
        return false;
    if (entries.statements.size() >= kMaxStatements) {
        const auto oldest = leastRecent(entries.statements, [](const Slot& slot) { return !slot.busy; });
        if (oldest == entries.statements.end())
            return false;
        sqlite3_finalize(oldest->stmt);
        entries.statements.erase(oldest);
    }
    entries.statements.insert(sql, Slot{stmt, true, ++entries.clock});
    return true;
}

void giveBack(sqlite3* db, sqlite3_stmt* stmt) {
    // Reset first, outside the lock: a statement stepped to its end or to an error releases
    // its read lock here.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(gMutex);
    const auto handle = handles().find(db);
    if (handle != handles().end())
        for (Slot& slot : handle->second.statements)
            if (slot.stmt == stmt) {
                slot.busy = false;
                return;
            }
    // Forgotten while it was in use (its handle was closed meanwhile): it is no one's now.
    sqlite3_finalize(stmt);
}

std::shared_ptr<const QueryPlan> plan(sqlite3* db, const QString& sql) {
    std::lock_guard lock(gMutex);
    HandleEntries& entries = handles()[db];
    const auto slot = entries.plans.find(sql);
    if (slot == entries.plans.end())
        return nullptr;
    slot->lastUse = ++entries.clock;
    return slot->plan;
}

void keepPlan(sqlite3* db, const QString& sql, std::shared_ptr<const QueryPlan> plan) {
    std::lock_guard lock(gMutex);
    HandleEntries& entries = handles()[db];
    if (!entries.plans.contains(sql) && entries.plans.size() >= kMaxPlans)
        entries.plans.erase(leastRecent(entries.plans, [](const PlanSlot&) { return true; }));
    entries.plans.insert(sql, PlanSlot{std::move(plan), ++entries.clock});
}

void dropPlan(sqlite3* db, const QString& sql) {
    std::lock_guard lock(gMutex);
    const auto handle = handles().find(db);
    if (handle != handles().end())
        handle->second.plans.remove(sql);
}

void forget(sqlite3* db) {
    std::lock_guard lock(gMutex);
    const auto handle = handles().find(db);
    if (handle == handles().end())
        return;
    for (const Slot& slot : handle->second.statements)
        if (!slot.busy)
            sqlite3_finalize(slot.stmt);
    handles().erase(handle);
}

} // namespace platform::db::engine::cache
