#pragma once
#include "company/companywizard.h"

#include "foundation/common/messages.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"

#include <memory>

namespace zorv::test {

// A program folder with its main settings database, the login context reset, message boxes
// recorded, the desktop's services scripted and the log-on's password check comparing against
// hashes.
class CompanyTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Valid wizard boxes for a new company of 2024-25 on this test's back end.
    security::CompanyDetails details(const QString& code, const QString& name) const;
    // A fresh four-character code free on this back end.
    QString freshCode() const;
    // Creates a company through the creation sequence; it is removed at the end of the test.
    security::CompanyDetails createCompany(const QString& name);
    db::CompanyLocation location(const security::CompanyDetails& d) const;
    db::Database mainDb() const;
    // Removes the company database at the end of the test.
    void track(const db::CompanyLocation& loc) { m_created.push_back(loc); }

    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ScriptedUiServices> ui;

private:
    std::vector<db::CompanyLocation> m_created;
};

} // namespace zorv::test
