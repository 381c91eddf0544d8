/*
 * Drives AnnouncementsModel against a portal database and checks both what the model shows and
 * what the ANNOUNCEMENT and MAP_ANNOUNCEMENT_LOC tables hold afterwards. The fixture upgrades the
 * portal schema and stores four locations split between two company codes. A test then loads a
 * model for one company, a list of allotted locations and a user id, and calls save or
 * removeTicked with the rights passed in on the call. A save looks for its row by company, title
 * and start date, so the same entry can add, edit or bring back an announcement. load has to come
 * first, because save is given neither the database nor the company.
 */
#include "portalfixture.h"

#include "portal/portaldb/announcements.h"

namespace zorv::test {
namespace {

using portal::AnnouncementEntry;
using portal::AnnouncementField;
using portal::AnnouncementsModel;
using portal::PortalRights;

// The flags stand for add, edit and delete, in that order; the tests below switch off one at a
// time to get a refusal.
const PortalRights kAll{true, true, true};
// A fixed day handed to save, so that the stored MODIFIEDAT can be compared exactly whatever day
// the tests run.
const QDate kToday(2026, 12, 14);

class AnnouncementsTest : public PortalTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it provides portalDb and may skip the test.
        PortalTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the lines below would go on to use a portal that was not set up.
        if (IsSkipped())
            return;
        // Creates MASTER_LOCATION, which the inserts below need.
        portal::upgradePortalDatabase(portalDb);
        // Two companies on one portal; location ids are each company's own and may repeat.
        location(QStringLiteral("PQR"), 1, QStringLiteral("Pune"));
        // Id 1 is stored for both companies and ids 2 and 3 for one each, so a query that forgets
        // the company code shows up as a wrong list.
        location(QStringLiteral("PQR"), 2, QStringLiteral("Mumbai"));
        location(QStringLiteral("XYZ"), 1, QStringLiteral("Delhi"));
        location(QStringLiteral("XYZ"), 3, QStringLiteral("Chennai"));
    }

    void location(const QString& code, int id, const QString& name)
    {
        portalDb.exec(QStringLiteral("INSERT INTO MASTER_LOCATION (COMPANY_CODE, ID, LOCATION_NAME) VALUES (?, ?, ?)"), {code, id, name});
    }

    // Builds an entry that passes the checks on text. The description is derived from the title,
    // "Canteen" giving "Details of Canteen", and a later test compares against that text. Without
    // a location list the announcement is linked nowhere.
    static AnnouncementEntry entry(const QString& title, QDate start, QDate expiry, QList<int> locations = {})
    {
        return {title, QStringLiteral("Details of ") + title, start, expiry, locations};
    }

    // Reads the link rows by SQL, past the model, with 0 for live links and 1 for marked ones. A
    // link missing from both lists has been deleted outright. The order by location id lets
    // callers compare whole lists.
    QList<int> links(qint64 id, int deleted) const
    {
        QList<int> out;
        for (const QSqlRecord& r : portalDb.rows(QStringLiteral("SELECT LOCATION_ID FROM MAP_ANNOUNCEMENT_LOC WHERE ANNOUNCEMENT_ID = ? "
                                                                "AND ISDELETED = ? ORDER BY LOCATION_ID"),
                                                 {id, deleted}))
            out << r.value(0).toInt();
        return out;
    }

    // Titles in the order of the grid, read through data() as a view would read them.
    QStringList titles(const AnnouncementsModel& m) const
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, AnnouncementsModel::Title).data().toString();
        return out;
    }
};

TEST_P(AnnouncementsTest, SaveChecksTheEntryInOrderAndWritesNothingWhenRefused)
{
    AnnouncementsModel m;
    // An empty location list means that the user is not limited to some of the company's
    // locations; 7 is the user id that a save stores in MODIFIEDBY.
    m.load(portalDb, QStringLiteral("PQR"), {}, 7);
    const QDate d1(2026, 12, 1), d2(2026, 12, 31);
    struct Case {
        AnnouncementEntry entry;
        AnnouncementField field;
        const char* message;
    };
    // Each entry has one fault and is otherwise valid, so the field and message can come only from
    // the check meant. Text of spaces alone counts as blank. Year 1 as start lies before the
    // expiry and year 9999 as expiry lies after the start, so comparing the two dates would let
    // both pass and only the range check stops them. Location 3 exists on the portal but belongs
    // to XYZ.
    const Case cases[] = {
        {{QStringLiteral("  "), QStringLiteral("x"), d1, d2, {}}, AnnouncementField::Title, "Title is mandatory."},
        {{QStringLiteral("T"), QStringLiteral(" "), d1, d2, {}}, AnnouncementField::Description, "Description is mandatory."},
        {{QStringLiteral("T"), QStringLiteral("x"), QDate(), d2, {}}, AnnouncementField::StartDate, "Start Date is mandatory."},
        {{QStringLiteral("T"), QStringLiteral("x"), d1, QDate(), {}}, AnnouncementField::ExpiryDate, "Expiry Date is mandatory."},
        {{QStringLiteral("T"), QStringLiteral("x"), d2, d1, {}}, AnnouncementField::ExpiryDate, "Expiry date can not be less than the Start date."},
        // Years no payroll holds: a slip of the keyboard, never a date to announce.
        {{QStringLiteral("T"), QStringLiteral("x"), QDate(1, 1, 1), d2, {}}, AnnouncementField::StartDate,
         "Start Date: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {{QStringLiteral("T"), QStringLiteral("x"), d1, QDate(9999, 12, 31), {}}, AnnouncementField::ExpiryDate,
         "Expiry Date: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {{QStringLiteral("T"), QStringLiteral("x"), d1, d2, {3}}, AnnouncementField::Locations, "Location not allotted to the user."},
    };
    for (const Case& c : cases) {
        const portal::AnnouncementSave r = m.save(c.entry, kAll, kToday);
        EXPECT_FALSE(r.saved) << c.message;
        EXPECT_EQ(r.field, c.field) << c.message;
        EXPECT_EQ(r.refusal, QString::fromLatin1(c.message));
    }
    // Counted over the whole table once all the refusals are done, so a row left by any of them
    // would show.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANNOUNCEMENT")), 0);

    // Equal start and expiry dates pass.
    EXPECT_TRUE(m.save(entry(QStringLiteral("Holiday"), d1, d1), kAll, kToday).saved);
}

TEST_P(AnnouncementsTest, SaveAddsEditsByTitleAndStartAndLinksTheSelectedLocations)
{
    // Every portal location of the company is offered, one the portal marks deleted too.
    portalDb.exec(QStringLiteral("UPDATE MASTER_LOCATION SET ISDELETED = 1 WHERE COMPANY_CODE = 'PQR' AND LOCATION_NAME = 'Mumbai'"));
    AnnouncementsModel m;
    m.load(portalDb, QStringLiteral("PQR"), {}, 7);
    // Stops the test here if the list is short, as the next line reads its first element.
    ASSERT_EQ(m.locations().size(), 2u);
    // Mumbai has id 2 and Pune id 1, so Mumbai coming first shows that the list is in name order,
    // not id order.
    EXPECT_EQ(m.locations()[0].name, QStringLiteral("Mumbai"));

    const QDate start(2026, 12, 10);
    const portal::AnnouncementSave first = m.save(entry(QStringLiteral("Diwali bonus"), start, QDate(2026, 12, 20), {1, 2}), kAll, kToday);
    ASSERT_TRUE(first.saved);
    EXPECT_TRUE(first.added);
    EXPECT_EQ(links(first.id, 0), (QList<int>{1, 2}));

    // The same title (any letter case) and start date edit it; the deselected location loses its link outright.
    AnnouncementEntry edited = entry(QStringLiteral(" DIWALI BONUS "), start, QDate(2026, 12, 25), {2});
    // Differs from the text that entry() derives, so the check on DESCRIPTION shows that the edit
    // was written.
    edited.description = QStringLiteral("Paid with December salary");
    const portal::AnnouncementSave second = m.save(edited, kAll, kToday);
    ASSERT_TRUE(second.saved);
    EXPECT_FALSE(second.added);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(links(first.id, 0), QList<int>{2});
    // Counts links with no regard to ISDELETED: a single row means that the link to location 1 was
    // removed, where a marked one would make it 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MAP_ANNOUNCEMENT_LOC WHERE ANNOUNCEMENT_ID = ?"), {first.id}), 1);
    const auto row = portalDb.row(QStringLiteral("SELECT DESCRIPTION, EXPIRY_DATE, MODIFIEDBY, MODIFIEDAT, COMPANY_CODE FROM ANNOUNCEMENT WHERE ID = ?"),
                                  {first.id});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("Paid with December salary"));
    EXPECT_EQ(db::toDate(row->value(1)), QDate(2026, 12, 25));
    // The user id given to load, not one passed to save.
    EXPECT_EQ(row->value(2).toInt(), 7);
    EXPECT_EQ(db::toDate(row->value(3)), kToday);
    EXPECT_EQ(row->value(4).toString(), QStringLiteral("PQR"));

    // A new start date makes a second announcement; the grid lists both in start order, expired ones too.
    const portal::AnnouncementSave third = m.save(entry(QStringLiteral("Diwali bonus"), QDate(2025, 11, 1), QDate(2025, 11, 2)), kAll, kToday);
    ASSERT_TRUE(third.saved);
    EXPECT_TRUE(third.added);
    EXPECT_NE(third.id, first.id);
    // No refresh is called before this: a save reads the grid again itself.
    ASSERT_EQ(m.rowCount(), 2);
    // Saved last but starting on 01/11/2025, it stands ahead of the one starting on 10/12/2026.
    EXPECT_EQ(m.idAt(0), third.id);
    EXPECT_EQ(m.index(0, AnnouncementsModel::StartDate).data().toString(), QStringLiteral("01/11/2025"));
    // The serial number counts from 1, so row 1 shows 2.
    EXPECT_EQ(m.index(1, AnnouncementsModel::SrNo).data().toInt(), 2);
    // The View column carries the announcement's id as its data, the same value that idAt gives.
    EXPECT_EQ(m.index(1, AnnouncementsModel::View).data().toLongLong(), first.id);
    EXPECT_FALSE(m.index(1, AnnouncementsModel::EndDate).data().isValid());
    EXPECT_FALSE(m.index(1, AnnouncementsModel::Location).data().isValid());
    ASSERT_EQ(m.columnCount(), 10);
    const char* const headings[] = {"SrNo.", "Start Date", "Expiry Date", "End Date", "Title", "Description", "Location", "Delete", "View", ""};
    for (int c = 0; c < m.columnCount(); ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), QLatin1String(headings[c])) << c;
    EXPECT_TRUE(links(third.id, 0).isEmpty());
}

TEST_P(AnnouncementsTest, SubmitMarksTheTickedAnnouncementsAndSavingAgainBringsThemBack)
{
    AnnouncementsModel m;
    m.load(portalDb, QStringLiteral("PQR"), {}, 7);
    const QDate start(2026, 12, 10);
    const qint64 keep = m.save(entry(QStringLiteral("Canteen"), start, start, {1}), kAll, kToday).id;
    const qint64 gone = m.save(entry(QStringLiteral("Picnic"), start, start, {1, 2}), kAll, kToday).id;

    // Nothing ticked: nothing changes.
    EXPECT_EQ(m.removeTicked(kAll).removed, 0);
    EXPECT_EQ(m.rowCount(), 2);

    // Both announcements start on the same day, so the row is checked before it is ticked;
    // otherwise the test could remove the wrong one.
    ASSERT_EQ(m.idAt(1), gone);
    // The title cannot be edited in the grid; the Delete column takes its tick through the check
    // state role.
    EXPECT_FALSE(m.setData(m.index(1, AnnouncementsModel::Title), QStringLiteral("x"), Qt::EditRole));
    ASSERT_TRUE(m.setData(m.index(1, AnnouncementsModel::Delete), Qt::Checked, Qt::CheckStateRole));
    // Without the delete right nothing is marked.
    EXPECT_TRUE(m.removeTicked({true, true, false}).refusedForRights);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANNOUNCEMENT WHERE ISDELETED = 1")), 0);

    // The tick set above is still there after the refusal for rights, so the same call with the
    // right granted removes the row without a new tick.
    EXPECT_EQ(m.removeTicked(kAll).removed, 1);
    EXPECT_EQ(titles(m), QStringList{QStringLiteral("Canteen")});
    EXPECT_EQ(count(QStringLiteral("SELECT ISDELETED FROM ANNOUNCEMENT WHERE ID = ?"), {gone}), 1);
    EXPECT_EQ(links(gone, 1), (QList<int>{1, 2}));   // marked, not deleted
    EXPECT_EQ(links(keep, 0), QList<int>{1});

    // The same title and start date bring it and the selected location's link back.
    const portal::AnnouncementSave back = m.save(entry(QStringLiteral("Picnic"), start, start, {2}), kAll, kToday);
    EXPECT_EQ(back.id, gone);
    EXPECT_EQ(links(gone, 0), QList<int>{2});
    // Both links were marked when the announcement was removed. After saving with location 2 alone
    // one row is left in all, so the marked link to location 1 is gone and not merely hidden.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MAP_ANNOUNCEMENT_LOC WHERE ANNOUNCEMENT_ID = ?"), {gone}), 1);
    EXPECT_EQ(m.rowCount(), 2);
}

TEST_P(AnnouncementsTest, RightsAreCheckedByTheSaveItself)
{
    AnnouncementsModel m;
    m.load(portalDb, QStringLiteral("PQR"), {}, 7);
    const QDate start(2026, 12, 10);
    // No such announcement exists yet, so this save would be an addition and needs the first
    // right.
    const portal::AnnouncementSave noAdd = m.save(entry(QStringLiteral("Canteen"), start, start), {false, true, true}, kToday);
    EXPECT_FALSE(noAdd.saved);
    EXPECT_EQ(noAdd.field, AnnouncementField::Rights);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ANNOUNCEMENT")), 0);

    ASSERT_TRUE(m.save(entry(QStringLiteral("Canteen"), start, start), kAll, kToday).saved);
    AnnouncementEntry changed = entry(QStringLiteral("Canteen"), start, start);
    changed.description = QStringLiteral("changed");
    // The title and start date match the stored row, so this save is an edit and needs the second
    // right; holding the add right does not help. The description read next shows that nothing was
    // written.
    EXPECT_EQ(m.save(changed, {true, false, true}, kToday).field, AnnouncementField::Rights);
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT DESCRIPTION FROM ANNOUNCEMENT")).toString(), QStringLiteral("Details of Canteen"));
}

TEST_P(AnnouncementsTest, TwoCompaniesOnOnePortalNeverSeeEachOthersRows)
{
    AnnouncementsModel pqr;
    pqr.load(portalDb, QStringLiteral("PQR"), {}, 7);
    AnnouncementsModel xyz;
    xyz.load(portalDb, QStringLiteral("XYZ"), {}, 9);
    EXPECT_EQ(xyz.locations().size(), 2u);
    EXPECT_EQ(xyz.locations()[0].name, QStringLiteral("Chennai"));

    const QDate start(2026, 12, 10);
    const qint64 p = pqr.save(entry(QStringLiteral("Town hall"), start, start, {1}), kAll, kToday).id;
    const qint64 x = xyz.save(entry(QStringLiteral("Town hall"), start, start, {1, 3}), kAll, kToday).id;
    EXPECT_NE(p, x);   // the same title and day in another company is another announcement
    // Each model reads the portal again after both saves, so a row of the other company would now
    // appear if the query let it through.
    pqr.refresh();
    xyz.refresh();
    ASSERT_EQ(pqr.rowCount(), 1);
    ASSERT_EQ(xyz.rowCount(), 1);
    EXPECT_EQ(pqr.idAt(0), p);
    EXPECT_EQ(xyz.idAt(0), x);
    EXPECT_EQ(pqr.linkedLocations(p), QList<int>{1});
    // Announcement x does have links, to locations 1 and 3, but a PQR model gets none of them.
    EXPECT_TRUE(pqr.linkedLocations(x).isEmpty());

    // Removing and re-saving in one company leaves the other's rows as they were.
    ASSERT_TRUE(pqr.setData(pqr.index(0, AnnouncementsModel::Delete), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(pqr.removeTicked(kAll).removed, 1);
    pqr.save(entry(QStringLiteral("Town hall"), start, start, {}), kAll, kToday);
    // Both companies have an announcement of this title and day linked to a location with id 1. An
    // update that matched on those values without the company code would have changed x as well.
    EXPECT_EQ(count(QStringLiteral("SELECT ISDELETED FROM ANNOUNCEMENT WHERE ID = ?"), {x}), 0);
    EXPECT_EQ(links(x, 0), (QList<int>{1, 3}));
    // The new save selects no location, so the links marked by the removal do not come back with
    // the announcement.
    EXPECT_TRUE(links(p, 0).isEmpty());
}

TEST_P(AnnouncementsTest, AUserWithAllottedLocationsSeesAndChangesOnlyThose)
{
    AnnouncementsModel admin;
    admin.load(portalDb, QStringLiteral("PQR"), {}, 1);
    const QDate start(2026, 12, 10);
    const qint64 both = admin.save(entry(QStringLiteral("Both"), start, start, {1, 2}), kAll, kToday).id;
    admin.save(entry(QStringLiteral("Pune only"), start, start, {1}), kAll, kToday);
    admin.save(entry(QStringLiteral("Nowhere"), start, start, {}), kAll, kToday);

    AnnouncementsModel mumbai;
    mumbai.load(portalDb, QStringLiteral("PQR"), {2}, 5);
    ASSERT_EQ(mumbai.locations().size(), 1u);
    EXPECT_EQ(mumbai.locations()[0].id, 2);
    // "Nowhere" is missing as well as "Pune only": an announcement without a link to one of his
    // locations is not listed for a limited user.
    EXPECT_EQ(titles(mumbai), QStringList{QStringLiteral("Both")});
    EXPECT_EQ(mumbai.linkedLocations(both), QList<int>{2});

    // Pune is not his: he cannot link it, nor change Pune's announcement, nor drop Pune's link.
    EXPECT_EQ(mumbai.save(entry(QStringLiteral("Mine"), start, start, {1}), kAll, kToday).field, AnnouncementField::Locations);
    // Location 2 is his own, yet the save is refused, because the title and start date lead to an
    // announcement that is linked to Pune alone.
    EXPECT_EQ(mumbai.save(entry(QStringLiteral("Pune only"), start, start, {2}), kAll, kToday).field, AnnouncementField::Locations);
    // The three share a start date and were saved as Both, Pune only, Nowhere. Index 2 holds "Pune
    // only" because rows of one day are in title order.
    EXPECT_EQ(links(admin.idAt(2), 0), QList<int>{1});   // "Pune only" untouched
    // An empty selection drops only the links he may change: location 2 goes and location 1 stays.
    // With that his last link to the announcement is gone, and it leaves his list.
    ASSERT_TRUE(mumbai.save(entry(QStringLiteral("Both"), start, start, {}), kAll, kToday).saved);
    EXPECT_EQ(links(both, 0), QList<int>{1});
    EXPECT_EQ(mumbai.rowCount(), 0);
}

// The TEST_P bodies above run only for the parameters given by an instantiation, so this line has
// to stay for them to run at all.
ZORV_INSTANTIATE_BACKENDS(AnnouncementsTest);

} // namespace
} // namespace zorv::test
