#pragma once
#include "core/messages.h"
#include "platform/db/database.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <memory>

namespace zorv::test {

// A company "Acme Works" of 2024-25: its database made by the real upgrade (with the seeded
// administrator) and its row in the main settings database; message boxes recorded.
class SecurityTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a user with the password's hash; with `changed` valid, one history row at that time.
    int addUser(const QString& name, const QString& password, int pwdLife = 0, const QDateTime& changed = {}, int pwdyn = 0);
    // Logs a user on in memory only (name and id), with the company open.
    void actAs(const QString& name);
    qint64 addLocation(const QString& name);

    db::Database company;
    std::unique_ptr<MessageRecorder> messages;
};

} // namespace zorv::test
