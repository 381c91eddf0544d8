#pragma once
#include "foundation/common/messages.h"
#include "foundation/context/session.h"
#include "platform/db/database.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <memory>

namespace zorv::test {

// A company "Acme Works" of 2024-25: its database made by the real upgrade (with the seeded
// administrator) and its row in the main settings database; message boxes recorded and the
// desktop's services scripted.
class SecurityTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a user with the password's hash; with `changed` valid, one history row at that time.
    int addUser(const QString& name, const QString& password, int pwdLife = 0, const QDateTime& changed = {}, int pwdyn = 0);
    // Logs a user on in memory only (name and id), with the company open, and publishes that
    // as the session.
    void actAs(const QString& name);
    // The session published last.
    SessionPtr session() const { return ui->session(); }
    qint64 addLocation(const QString& name);

    db::Database company;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ScriptedUiServices> ui;
};

} // namespace zorv::test
