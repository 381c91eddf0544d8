#pragma once
#include "core/messages.h"
#include "tests/support/testsupport.h"

#include <QVariantMap>

namespace zorv::test {

// A company database made by the real schema upgrade, open as the login context's company, with
// a message recorder installed. Lookups, the text asker and the edit-form runner are reset
// after each test.
class MastersTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an EMP row with a unique code and name and the given columns; returns its EMP_ID.
    qint64 addEmployee(const QVariantMap& columns = {});
    // Adds an ALLMST row of the list; returns its ID.
    qint64 addListEntry(const QString& list, const QString& name, const QString& code = {});
    int count(const QString& sql, const db::Params& params = {}) const;
    // Logs on the user CLERK (not the administrator) holding just these rights on the menu item.
    void logOnClerk(const QString& menuItem, bool add, bool edit, bool del);

    // The one-column lookup answers with this text ("" cancels); records each call's hand-over.
    void answerLookup(const QString& choice);
    QString lookupCaption;
    QString lookupTable;
    QString lookupField;

    MessageRecorder messages;
};

} // namespace zorv::test
