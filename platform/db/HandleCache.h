// Internal: what is kept with an engine handle for as long as it is open, so that work done
// again and again on it -- a query run once for every user file of a run -- is not prepared and
// described again each time.
//
// Prepared statements: a statement is taken by its text when one is free, and given back reset,
// its values unbound, so it holds no lock while it waits. The engine prepares it again by itself
// when the schema has changed since. The least recently used are finalized beyond kMaxStatements.
//
// Query plans: what a recordset learns of a query's text from the schema (its fields, the tables
// it can write to and how it finds their rows), kept with the schema version it was learnt at;
// the caller compares that version before it uses a plan.
//
// forget() finalizes the handle's statements and drops its plans; every close of a handle calls
// it first, so a handle opened later at the same address finds nothing of another file's.
#pragma once

#include "platform/db/Sqlite.h"

#include <QString>
#include <memory>

namespace platform::db {

struct QueryPlan; // see RecordsetImpl.h

namespace engine::cache {

constexpr int kMaxStatements = 64;
constexpr int kMaxPlans = 64;

// A free prepared statement of exactly this text on the handle, marked in use; null when there
// is none (the caller prepares one and may keep it with keep()).
sqlite3_stmt* take(sqlite3* db, const QString& sql);
// Keeps a statement the caller prepared from sql, marked in use. False when the cache does not
// take it (one of that text is kept already); the caller finalizes it then.
bool keep(sqlite3* db, const QString& sql, sqlite3_stmt* stmt);
// Gives a kept statement back: reset, unbound, free for the next taker.
void giveBack(sqlite3* db, sqlite3_stmt* stmt);

std::shared_ptr<const QueryPlan> plan(sqlite3* db, const QString& sql);
void keepPlan(sqlite3* db, const QString& sql, std::shared_ptr<const QueryPlan> plan);
void dropPlan(sqlite3* db, const QString& sql);

void forget(sqlite3* db);

} // namespace engine::cache

} // namespace platform::db
