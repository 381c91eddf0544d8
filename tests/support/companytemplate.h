#pragma once
#include "platform/db/database.h"

#include <QString>
#include <functional>

namespace zorv::test {

// Company databases made once per test run and copied for each test.
//
// The first company of a recipe runs `make` on its own empty database as before; what that
// leaves (the SQLite file, or a dump of the PostgreSQL schema, and the files it created in the
// program folder) is then kept in the cache folder, $ZORV_TEST_CACHE or a folder of this
// process. Later companies of the same recipe get a copy. A cached copy is used only on the
// same back end and day, with the same recipe and the same files in the program folder
// beforehand, and by the same build of the same program; a `shared` recipe, whose `make` is code
// of the build's static libraries, serves every program of the build instead while none of
// those libraries (found under $ZORV_TEST_BUILD) was rebuilt. Anything `make` leaves that a copy
// could not reproduce (a changed file of the program folder, the company code written into the
// data) makes the recipe run every time instead.
//
// Processes that need the same entry at once do not make it twice: one makes it under a lock
// file beside it, the others wait and copy it. With $ZORV_TEST_TEMPLATE_LOG set to a file, each
// process adds a line to it for each entry it makes ("made <entry> <program>") or waits for.
namespace companytemplate {

// Makes `company` (an empty company database of the current program folder, open as `db`) what
// `make` makes of it; `db` is reopened when its database was replaced.
void fill(const db::CompanyLocation& company, db::Database& db, const QString& recipe,
          const std::function<void(const db::Database&)>& make, bool shared = false);

// Ends a company made by `fill`. A PostgreSQL company copied from a kept entry, whose test passed
// and whose layout is still that of the copy, gets its rows and identity counters back as the
// copy had them and is kept for the next company of the entry in this process (true); anything
// else is for the caller to drop (false).
bool release(const db::CompanyLocation& company);

// Drops the companies kept by `release`; the test programs call it before they end.
void dropParked();

// The folder of the cached copies.
QString cacheFolder();

// The process's own connection to a PostgreSQL server (no schema on its search path), for
// making, filling and dropping test schemas; opened again when it was closed.
db::Database serverConnection(const db::PgServer& server);

} // namespace companytemplate

} // namespace zorv::test
