/*
 * Works the list of salary heads and the head form through their own widgets and then checks what
 * reached the database, the message boxes and the session. In most save tests a button on the list
 * opens the head form, a handler set beforehand fills it and presses Save, and the stored head is
 * read back. Other tests build the form directly and load a head by putting its id in the key box
 * and calling Validate_Event. Messages are collected in one shared recorder, which has to be
 * cleared before a step whose messages are checked as a whole.
 */
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/context/menurights.h"
#include "core/payrollcontextbuilder.h"
#include "payroll/heads/forms/headforms.h"
#include "payroll/heads/forms/edpsf.h"
#include "payroll/heads/forms/frmempsformula.h"
#include "payroll/heads/forms/frmformulagen.h"
#include "payroll/heads/formulatext.h"
#include "payroll/heads/headrecord.h"
#include "security/userrights.h"
#include "ui/lookups.h"
#include "tests/payroll/heads/headsfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv::payroll::heads;

namespace zorv::test {


// Holds one loaded head list for each test, built on the database and session that HeadsTest
// prepares.
class HeadForms : public HeadsTest {
protected:
    void SetUp() override
    {
        HeadsTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the list
        // would be loaded on a setup that was never finished.
        if (IsSkipped())
            return;
        list = std::make_unique<EDPS1F>();
        list->Form_Load_Event();
    }
    void TearDown() override
    {
        // The list goes before the base is torn down, so that it does not outlive the setup it was
        // loaded on.
        list.reset();
        HeadsTest::TearDown();
    }
    // New on the list, the steps on the head form, then Save.
    void newHead(const std::function<void(EDPSF&)>& steps)
    {
        // Set before the click on the list, because that click opens the form modally and does not
        // return until the form has closed. The cast relies on this list opening an EDPSF and no
        // other edit form.
        onModal<Master_Edit_Form>([steps](Master_Edit_Form& f) {
            auto& form = static_cast<EDPSF&>(f);
            steps(form);
            form.Command1->click();
        });
        list->Command1->click();
    }
    void select(const QString& name) { list->locate(name); }

    std::unique_ptr<EDPS1F> list;
};

TEST_P(HeadForms, ANewHeadIsCheckedInTheFormsOrderAndStored)
{
    EXPECT_EQ(list->rightsItem(), "mnuEarningDeductions");
    // One way of filling the form and the message that must refuse it.
    struct Step {
        std::function<void(EDPSF&)> fill;
        const char* message;
    };
    // The four entries that are enough for a save. A row that starts from them and changes
    // something is therefore refused for that change alone.
    auto base = [](EDPSF& f) {
        f.nameBox()->setText("Night Allowance");
        f.MSALARY_TYPE->setCurrentText("EARNINGS");
        f.MCAL_FREQ->setCurrentText("MONTHLY");
        f.MEDPS_NATURE->setCurrentText("N.A.");
    };
    // The rows follow the order of the checks. The early ones fill in just enough to get past the
    // previous check, and the clash of work days with a column number comes before the blank
    // nature. The last row types "basic" against a stored "Basic", so names are duplicates
    // whatever their letter case.
    const Step refusals[] = {
        {[](EDPSF&) {}, "Salary Head Can't Be Blank..."},
        {[](EDPSF& f) { f.nameBox()->setText("X"); }, "Salary Type Can't Be Blank..."},
        {[](EDPSF& f) { f.nameBox()->setText("X"); f.MSALARY_TYPE->setCurrentText("EARNINGS"); }, "Calculation Frequency Can't Be Blank..."},
        {[&](EDPSF& f) { base(f); f.CWORK_DAY->setChecked(true); f.box("ATT_COL_NO")->setText("3"); },
         "Can't Add This Head into Column Wise Updation While [Based On Work Days]"},
        {[](EDPSF& f) { f.nameBox()->setText("X"); f.MSALARY_TYPE->setCurrentText("EARNINGS"); f.MCAL_FREQ->setCurrentText("MONTHLY"); },
         "EDPS Nature Can't Be Blank...."},
        {[&](EDPSF& f) { base(f); f.MSALARY_TYPE->setCurrentText("PERKS"); }, "Perquisites Can't Be Blank..."},
        {[&](EDPSF& f) { base(f); f.MSALARY_TYPE->setCurrentText("BONUS"); }, "Invalid Salary type : BONUS"},
        {[&](EDPSF& f) { base(f); f.nameBox()->setText("basic"); }, "Duplicate Head..."},
    };
    // Needed by the duplicate row, and stored before the first refusal is tried.
    addHead("Basic");
    for (const Step& s : refusals) {
        messages.clear();
        newHead(s.fill);
        EXPECT_EQ(messages.last(), s.message);
        EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE EDPS IN ('X', 'Night Allowance')"), 0) << s.message;
    }

    messages.clear();
    // Goes through changes of mind that must not spoil the save. A column number of 0 is allowed
    // beside work days, an exempt amount typed and then unticked is stored as 0, and the month
    // picked under YEARLY is kept after going back to MONTHLY.
    newHead([&](EDPSF& f) {
        base(f);
        f.MSALARY_TYPE->setCurrentText("VARIABLE DEDUCTIONS");
        f.CWORK_DAY->setChecked(true);
        f.box("ATT_COL_NO")->setText("0");
        f.CEXEMPTION->setChecked(true);
        f.box("EXEMPTION_AMT")->setText("1500");
        f.CEXEMPTION->setChecked(false);    // empties the amount
        f.MCAL_FREQ->setCurrentText("YEARLY");
        f.MMONTH->setCurrentText("March");
        f.MCAL_FREQ->setCurrentText("MONTHLY"); // the month stays
        f.MEDPS_NATURE->setCurrentText("Basic");
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    const auto h = readHeadByName(db(), "Night Allowance");
    ASSERT_TRUE(h);
    // The type is stored as a short code, and the side D follows from it; neither was typed as
    // such.
    EXPECT_EQ(h->salaryType, "OD");
    EXPECT_EQ(h->side, "D");
    // No printing order was entered, and an order of 0 is stored as 99.
    EXPECT_EQ(h->srno, 99);
    EXPECT_EQ(h->exemptionAmt, 0);
    EXPECT_EQ(h->exemption, 0);
    EXPECT_EQ(h->workDay, 1);
    EXPECT_EQ(h->month, "March");
    // After the save the list stands on the new head.
    EXPECT_EQ(list->currentName(), "Night Allowance");
    // A head of nature Basic is known to the open forms: the session was published again with it.
    EXPECT_TRUE(services.session()->payroll.basicHeads.contains("Night Allowance"));
    EXPECT_TRUE(list->session().payroll.basicHeads.contains("Night Allowance"));
    EXPECT_FALSE(list->session().payroll.hraHeads.contains("Night Allowance"));
}

// Heads of the natures the session names (Basic, HRA, the employer's NPS), saved during the
// session, stay named when the session is made again from the log-on's values, as a settings
// save, an average-days save or a leave carry-forward makes it: until the next log-on the engine
// would otherwise lose the employer's NPS head and the tax run its Basic and HRA heads.
TEST_P(HeadForms, HeadsSavedInTheSessionOutliveASessionMadeAgain)
{
    struct Case {
        const char* name;
        const char* nature;
    };
    // One head for each nature that the session names. They are saved through the form, since it
    // is the form's save that has to publish the names.
    const Case cases[] = {{"Basic Pay", "Basic"}, {"House Rent", "HRA"}, {"Employer NPS", "80 CCD2"}};
    for (const Case& c : cases) {
        messages.clear();
        newHead([&](EDPSF& f) {
            f.nameBox()->setText(QLatin1String(c.name));
            f.MSALARY_TYPE->setCurrentText("EARNINGS");
            f.MCAL_FREQ->setCurrentText("MONTHLY");
            f.MEDPS_NATURE->setCurrentText(QLatin1String(c.nature));
        });
        ASSERT_TRUE(messages.texts().isEmpty()) << c.name << ": " << messages.texts().join('|').toStdString();
    }
    // Checks one session for all three heads. Basic and HRA appear both in a list and as a single
    // name, the employer's NPS as a single name only. The last check makes sure that the HRA head
    // has not slipped into the Basic list.
    const auto named = [](const Session& s, const char* when) {
        EXPECT_TRUE(s.payroll.basicHeads.contains("Basic Pay")) << when << ": " << s.payroll.basicHeads.join(',').toStdString();
        EXPECT_TRUE(s.payroll.hraHeads.contains("House Rent")) << when << ": " << s.payroll.hraHeads.join(',').toStdString();
        EXPECT_EQ(s.payroll.headEmployerNPS, "Employer NPS") << when;
        EXPECT_EQ(s.payroll.headBasic, "Basic Pay") << when;
        EXPECT_EQ(s.payroll.headHRA, "House Rent") << when;
        EXPECT_FALSE(s.payroll.basicHeads.contains("House Rent")) << when;
    };
    named(*services.session(), "saved");
    named(list->session(), "saved, on the open list");

    // The session made again from the log-on's values, as a settings save makes it.
    publishLoginSession();
    named(*desktopSessions().current(), "made again");
    named(*services.session(), "made again, as the forms hold it");

    // A head that leaves the nature leaves the names with the next session.
    db().execute("UPDATE EDPS SET EDPS_NATURE = 'N.A.' WHERE EDPS = 'House Rent'");
    publishLoginSession();
    EXPECT_FALSE(services.session()->payroll.hraHeads.contains("House Rent"));
}

// The form's number boxes are the numbers their texts begin with, a figure past the amount limit
// refused in the form's order; the Code exclusion box is saved and shown with the head.
TEST_P(HeadForms, NumberBoxesAreTheirLeadingNumbersAndTheCodeExclusionIsKept)
{
    // Entries that pass every check, so that only the number box set afterwards can cause a
    // refusal.
    auto base = [](EDPSF& f) {
        f.nameBox()->setText("Conveyance");
        f.MSALARY_TYPE->setCurrentText("EARNINGS");
        f.MCAL_FREQ->setCurrentText("MONTHLY");
        f.MEDPS_NATURE->setCurrentText("N.A.");
    };
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    // The message names the box by its caption, not by the key used to find it: SRNO is reported
    // as "Sequence of Printing on Payslip". -1000000000 lies just below the lower limit of
    // -999999999.99.
    const Case cases[] = {
        {"SRNO", "99999999999999999999", "Sequence of Printing on Payslip can't be above 999999999.99..."},
        {"SLIP_GROUP_NO", "5000000000", "Group No. In Salary Slip can't be above 999999999.99..."},
        {"EDPS_RATE", "-1000000000", "Rate can't be below -999999999.99..."},
        {"REM_AMT", "2000000000000", "Maximum Limit can't be above 999999999.99..."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        messages.clear();
        newHead([&](EDPSF& f) {
            base(f);
            // Both flags are ticked for every row, because the exempt amount and the maximum limit
            // belong to them; unticking the exemption empties its amount.
            f.CEXEMPTION->setChecked(true);
            f.CREM->setChecked(true);
            f.box(k.box)->setText(k.text);
        });
        EXPECT_EQ(messages.last(), k.message);
        EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE EDPS = 'Conveyance'"), 0);
    }
    // Any other text is stored as the number it begins with; a printing order of 0 is 99.
    const struct {
        const char* box;
        const char* text;
        const char* column;
        double stored;
    } read[] = {
        {"SRNO", "12abc", "SRNO", 12},
        {"SRNO", "nan", "SRNO", 99},
        {"ATT_COL_NO", "2.5 cols", "ATT_COL_NO", 3},
        {"SLIP_GROUP_NO", "1e300", "SLIP_GROUP_NO", 1},
        {"EDPS_RATE", "-12abc", "EDPS_RATE", -12},
        {"EXEMPTION_AMT", "1600 pm", "EXEMPTION_AMT", 1600},
        {"REM_AMT", "1,50,000", "REM_AMT", 150000},
        {"REM_AMT", "abc", "REM_AMT", 0},
    };
    int n = 0;
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        // Each row needs a name of its own, since a second head of the same name would be refused
        // as a duplicate.
        const QString name = QStringLiteral("Read %1").arg(++n);
        messages.clear();
        newHead([&](EDPSF& f) {
            base(f);
            f.nameBox()->setText(name);
            f.CEXEMPTION->setChecked(true);
            f.CREM->setChecked(true);
            f.box(r.box)->setText(r.text);
        });
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        // The column comes from the table above and is written into the statement, since a column
        // name cannot be bound as a parameter; the head's name is bound. Reading as double lets
        // whole and fractional columns share one comparison.
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT %1 FROM EDPS WHERE EDPS = ?").arg(QLatin1String(r.column)), {name}).toDouble(),
                         r.stored);
    }

    messages.clear();
    // Covers a comma, blanks around the number, a negative order and the exclusion flag in one
    // save. Only an order of 0 is replaced by 99, so -5 must come back as -5.
    newHead([&](EDPSF& f) {
        base(f);
        f.CEXEMPTION->setChecked(true);
        f.box("EXEMPTION_AMT")->setText("1,600");
        f.box("SLIP_GROUP_NO")->setText(" 2 ");
        f.box("SRNO")->setText("-5");
        f.CCODE_EXCLUSIONYN->setChecked(true);
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    const auto h = readHeadByName(db(), "Conveyance");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->srno, -5);   // a negative printing order is stored unchanged
    EXPECT_EQ(h->exemptionAmt, 1600);
    EXPECT_EQ(h->slipGroupNo, 2);
    EXPECT_EQ(h->codeExclusion, 1);

    // Negatives and fractions are stored as typed; the whole-number columns hold the nearest whole.
    messages.clear();
    newHead([&](EDPSF& f) {
        f.nameBox()->setText("Award Pay");
        f.MSALARY_TYPE->setCurrentText("EARNINGS");
        f.MCAL_FREQ->setCurrentText("MONTHLY");
        // Award is the nature for which the form shows the rate box filled in below.
        f.MEDPS_NATURE->setCurrentText("Award");
        f.CEXEMPTION->setChecked(true);
        f.CREM->setChecked(true);
        f.box("EDPS_RATE")->setText("-1,500.50");
        f.box("EXEMPTION_AMT")->setText("-1,600");
        f.box("REM_AMT")->setText("-2000.25");
        f.box("ATT_COL_NO")->setText("2.6");
        f.box("SLIP_GROUP_NO")->setText("-1");
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    const auto award = readHeadByName(db(), "Award Pay");
    ASSERT_TRUE(award);
    EXPECT_DOUBLE_EQ(award->edpsRate, -1500.5);
    EXPECT_DOUBLE_EQ(award->exemptionAmt, -1600);
    EXPECT_DOUBLE_EQ(award->remAmt, -2000.25);
    EXPECT_EQ(award->attColNo, 3);
    EXPECT_EQ(award->slipGroupNo, -1);
    // The slip's group number is its nearest whole, not the whole part.
    const struct {
        // 2.5 settles the tie: it becomes 3, where rounding to the even number would give 2. -2.6
        // becomes -3, where dropping the fraction would give -2.
        const char* name;
        const char* typed;
        int stored;
    } groups[] = {{"Group A", "2.6", 3}, {"Group B", "2.5", 3}, {"Group C", "2.4", 2}, {"Group D", "-2.6", -3}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.typed);
        messages.clear();
        newHead([&](EDPSF& f) {
            base(f);
            f.nameBox()->setText(QLatin1String(g.name));
            f.box("SLIP_GROUP_NO")->setText(QLatin1String(g.typed));
        });
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        const auto grouped = readHeadByName(db(), QLatin1String(g.name));
        ASSERT_TRUE(grouped);
        EXPECT_EQ(grouped->slipGroupNo, g.stored);
    }
    // A name holding brackets is taken.
    messages.clear();
    // Brackets also enclose head tokens in formulas, as in [Basic_BAMOUNT], yet the check of the
    // name does not refuse them.
    newHead([&](EDPSF& f) {
        base(f);
        f.nameBox()->setText("Conveyance [Metro]");
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(readHeadByName(db(), "Conveyance [Metro]"));
    // A fraction above 0 is a column number above 0: refused beside "Based on Days Worked".
    messages.clear();
    // 0.4 would be stored as column 0, but the clash is judged on the number as typed, before it
    // is rounded.
    newHead([&](EDPSF& f) {
        base(f);
        f.nameBox()->setText("Washing");
        f.CWORK_DAY->setChecked(true);
        f.box("ATT_COL_NO")->setText("0.4");
    });
    EXPECT_EQ(messages.last(), "Can't Add This Head into Column Wise Updation While [Based On Work Days]");
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE EDPS = 'Washing'"), 0);

    // The second half edits the stored head without the list: the mode is set, the id goes into
    // the key box, and Validate_Event fills the form from the database.
    EDPSF form;
    form.setMode("M");
    form.keyBox()->setText(QString::number(h->id));
    form.Validate_Event();
    EXPECT_TRUE(form.CCODE_EXCLUSIONYN->isChecked());
    EXPECT_EQ(form.CCODE_EXCLUSIONYN->text(), "Excluded from wages (Code on Social Security)");
    form.CCODE_EXCLUSIONYN->setChecked(false);
    ASSERT_TRUE(form.Save_Record(false));
    EXPECT_EQ(readHead(db(), h->id)->codeExclusion, 0);
    // Loads the head again after the save, so that the box is shown to follow the stored 0 and not
    // merely the click made above.
    form.keyBox()->setText(QString::number(h->id));
    form.Validate_Event();
    EXPECT_FALSE(form.CCODE_EXCLUSIONYN->isChecked());
}

TEST_P(HeadForms, TheFormShowsWhatTheTypeFrequencyNatureAndFlagsAsk)
{
    // Both entries are added before the form is built, so that its perquisite list can offer them.
    // The first one is the choice expected for an allowance.
    addListEntry("PERK12BA", "Total value of Profits in lieu of salary as per 17(3)");
    addListEntry("PERK12BA", "Motor car");
    EDPSF form;
    form.setMode("A");
    form.Clear_Item();
    // Rows are asked of the layout, which shows or hides a field together with its label.
    QFormLayout* rows = form.findChild<QFormLayout*>();
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->isRowVisible(form.MPERK_ID));
    form.MSALARY_TYPE->setCurrentText("ALLOWANCE");
    EXPECT_TRUE(rows->isRowVisible(form.MPERK_ID));
    EXPECT_EQ(form.MPERK_ID->currentText(), "Total value of Profits in lieu of salary as per 17(3)");
    // Delete in the perquisite list takes the choice away; the list stays shown.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form.MPERK_ID, &del);
    EXPECT_EQ(form.MPERK_ID->currentIndex(), -1);
    EXPECT_TRUE(rows->isRowVisible(form.MPERK_ID));
    // Leaving the allowance type hides the perquisite row and also empties the choice, so that no
    // hidden value is left behind.
    form.MSALARY_TYPE->setCurrentText("VARIABLE ADDITIONS");
    EXPECT_FALSE(rows->isRowVisible(form.MPERK_ID));
    EXPECT_TRUE(form.MPERK_ID->currentText().isEmpty());
    // The form has not been shown at this point, so isVisible would be false for every widget.
    // isVisibleTo tells whether the widget would appear once the form does.
    EXPECT_FALSE(form.CFESTIMATE->isVisibleTo(&form));
    EXPECT_TRUE(form.CESTIMATEYN->isVisibleTo(&form));
    // The two estimate flags take turns with the type: variable additions show CESTIMATEYN,
    // earnings show CFESTIMATE. A tick in the first is dropped on the change and is not carried
    // over to the second.
    form.CESTIMATEYN->setChecked(true);
    form.MSALARY_TYPE->setCurrentText("EARNINGS");
    EXPECT_TRUE(form.CFESTIMATE->isVisibleTo(&form));
    EXPECT_FALSE(form.CFESTIMATE->isChecked());
    EXPECT_FALSE(form.CESTIMATEYN->isChecked());

    // The frequency decides which month input is offered: FMONTH for USER DEFINED, MMONTH for
    // YEARLY.
    form.MCAL_FREQ->setCurrentText("USER DEFINED");
    EXPECT_TRUE(rows->isRowVisible(form.FMONTH));
    EXPECT_FALSE(rows->isRowVisible(form.MMONTH));
    form.MCAL_FREQ->setCurrentText("YEARLY");
    EXPECT_TRUE(rows->isRowVisible(form.MMONTH));
    form.MEDPS_NATURE->setCurrentText("Award");
    EXPECT_TRUE(rows->isRowVisible(form.box("EDPS_RATE")));
    form.box("EDPS_RATE")->setText("5");
    // Leaving Award hides the rate and empties it, so the 5 typed above does not stay behind
    // unseen.
    form.MEDPS_NATURE->setCurrentText("HRA");
    EXPECT_FALSE(rows->isRowVisible(form.box("EDPS_RATE")));
    EXPECT_TRUE(form.box("EDPS_RATE")->text().isEmpty());
    form.CTAXABLE->setChecked(true);
    // CTAX1 depends on CTAXABLE: unticking the latter clears CTAX1 and then hides it.
    form.CTAX1->setChecked(true);
    form.CTAXABLE->setChecked(false);
    EXPECT_FALSE(form.CTAX1->isChecked());
    EXPECT_FALSE(form.CTAX1->isVisibleTo(&form));
    // The fixed amount and the work days exclude each other, and the one ticked last wins here.
    form.CFIX_AMOUNT->setChecked(true);
    form.CWORK_DAY->setChecked(true);
    EXPECT_FALSE(form.CFIX_AMOUNT->isChecked());
    // The exempt amount and the maximum limit stand in frames of their captions, shown while
    // their flags are ticked.
    const struct {
        QCheckBox* flag;
        const char* frame;
        const char* caption;
        const char* box;
    } framed[] = {{form.CEXEMPTION, "FEXEMPTION_AMT", "Exempt. Amount", "EXEMPTION_AMT"},
                  {form.CREM, "FREM_AMT", "Maximum Limit", "REM_AMT"}};
    for (const auto& f : framed) {
        auto* frame = form.findChild<QGroupBox*>(QLatin1String(f.frame));
        ASSERT_NE(frame, nullptr) << f.frame;
        EXPECT_EQ(frame->title(), QLatin1String(f.caption));
        // The box has to be a child of its frame, as hiding the frame then hides the box with its
        // caption.
        EXPECT_EQ(form.box(QLatin1String(f.box))->parentWidget(), frame);
        f.flag->setChecked(true);
        EXPECT_TRUE(frame->isVisibleTo(&form)) << f.frame;
        f.flag->setChecked(false);
        EXPECT_FALSE(frame->isVisibleTo(&form)) << f.frame;
    }
    grab(form, "edpsf");

    // A reserved head held by a salary structure: name and type locked; a perk line given up
    // zeroes its Form 12BA amounts.
    const qint64 id = addHead("Car Perk", {}, 0, "P");
    const qint64 car = db().scalar("SELECT ID FROM ALLMST WHERE FIELD_NAME = 'Motor car'").toLongLong();
    db().execute("UPDATE EDPS SET RESERVE = 1, PERK_ID = ? WHERE ID = ?", {car, id});
    // An amount of 0 is enough: the row in EMPS itself marks the head as held by a salary
    // structure.
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (1, ?, 0)", {id});
    // All three amounts start other than 0, so the count after the save proves that each one was
    // cleared.
    const qint64 line = db().insert("INSERT INTO FORM12BA (FY_ID, EMP_ID, HEAD, GAMOUNT, EAMOUNT, TAMOUNT) VALUES (?, 1, 'Motor car', 5, 6, 7)",
                                    {ctx().gFY_ID});
    // Another head stays linked to the car and paid 1,200 in the year to an employee.
    db().execute("UPDATE ALLMST SET SRNO = 50 WHERE ID = ?", {car});
    // Added only so that worker is a later employee; the line above belongs to employee 1, and the
    // sums at the end are taken for worker alone.
    addEmployee();
    const qint64 worker = addEmployee();
    const qint64 driver = addHead("Driver Perk", {}, 0, "P");
    db().execute("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?", {car, driver});
    db().insert("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1, 1200, 1200)",
                {worker, QDate(2024, 5, 1), driver});
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    form.setMode("M");
    EXPECT_FALSE(form.nameBox()->isEnabled());
    EXPECT_FALSE(form.MSALARY_TYPE->isEnabled());
    EXPECT_EQ(form.MSALARY_TYPE->currentText(), "PERKS");
    EXPECT_EQ(form.MPERK_ID->currentText(), "Motor car");
    // A disabled combo box still takes a value set from code, so the head can be moved off PERKS
    // here, and with that it gives up its perquisite.
    form.MSALARY_TYPE->setCurrentText("EARNINGS");
    messages.clear();
    EXPECT_TRUE(form.Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{"12ba is going to update..."});
    EXPECT_EQ(readHead(db(), id)->perkId, 0);
    // The old line is looked up by its own id: it must still be there with zero amounts, not
    // deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FORM12BA WHERE ID = ? AND GAMOUNT = 0 AND EAMOUNT = 0 AND TAMOUNT = 0", {line}), 1);
    // The lines of the year are built again: the car's line holds what the heads still linked
    // to it paid.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT SUM(GAMOUNT) FROM FORM12BA WHERE EMP_ID = ? AND HEAD = 'Motor car'", {worker}).toDouble(), 1200);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT SUM(TAMOUNT) FROM FORM12BA WHERE EMP_ID = ? AND HEAD = 'Motor car'", {worker}).toDouble(), 1200);
}

TEST_P(HeadForms, RenamingOnTheFormFollowsIntoFormulasAndDeleteRefusesAUsedHead)
{
    const qint64 special = addHead("Special");
    const qint64 user = addHead("User", {"[Special_BAMOUNT]", "*", "2"});
    const qint64 unused = addHead("Unused");
    // The list was loaded in SetUp, before these heads were added, so it is loaded again to hold
    // them.
    list->Form_Load_Event();
    select("Special");
    onModal<Master_Edit_Form>([](Master_Edit_Form& f) {
        auto& form = static_cast<EDPSF&>(f);
        EXPECT_EQ(form.nameBox()->text(), "Special");
        form.nameBox()->setText("Special Pay");
        // A blank nature is refused on saving, so one is chosen for the rename to get through.
        form.MEDPS_NATURE->setCurrentText("N.A.");
        form.Command1->click();
    });
    // Command2 opens the form on the selected head, and the handler above renames it. The formula
    // of User must then read [Special Pay_BAMOUNT], or it would refer to a name that no head bears
    // any longer.
    list->Command2->click();
    EXPECT_EQ(readHead(db(), special)->edps, "Special Pay");
    EXPECT_EQ(formulaOf(user), joinFormula({"[Special Pay_BAMOUNT]", "*", "2"}));

    messages.clear();
    list->locate("Special Pay");
    // Command4 deletes. The refusal names the head whose formula reads this one; it still finds
    // that use under the new name.
    list->Command4->click();
    EXPECT_EQ(messages.last(), "Head Used In Formula Of : User");
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE ID = ?", {special}), 1);

    const qint64 emp = addEmployee();
    // A structure row blocks the deletion even with amount 0, and the message names the table that
    // holds it.
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)", {emp, user});
    list->locate("User");
    list->Command4->click();
    EXPECT_EQ(messages.last(), "Transaction Found In Table : EMPS");

    // The last flag governs Delete. This clerk has the first two rights and is refused; the next
    // log-on has the last right alone and may delete.
    logOnClerk("mnuEarningDeductions", true, true, false);
    list->locate("Unused");
    list->Command4->click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE ID = ?", {unused}), 1);
    logOnClerk("mnuEarningDeductions", false, false, true);
    // The answer is set before the click, because the question is asked and answered while the
    // click is still running.
    messages.answer(true);
    list->locate("Unused");
    list->Command4->click();
    EXPECT_EQ(messages.last(), "Are You Sure to Delete...yes/no");
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE ID = ?", {unused}), 0);
    grab(*list, "edps1f");
}

// The list's Edit turns typing lookups off; they are on again once the head form's name box has
// the focus.
TEST_P(HeadForms, TheNameBoxTurnsTypingLookupsOnAgain)
{
    EDPSF form;
    form.setMode("A");
    form.Clear_Item();
    setLookupsActive(false);
    QFocusEvent out(QEvent::FocusIn, Qt::TabFocusReason);
    // Focus on another field must leave lookups off; otherwise the second half would not prove
    // that the name box is what turns them on. The events are sent directly, since a form that is
    // not shown gets no real focus.
    QApplication::sendEvent(form.MSALARY_TYPE, &out);
    EXPECT_FALSE(lookupsActive());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(form.nameBox(), &in);
    EXPECT_TRUE(lookupsActive());
}

// A save that fails on the database is told in the error box of the save itself, whichever of
// the two save buttons ran it; the pointer is back to normal and the form stays open with its entries.
TEST_P(HeadForms, AFailedSaveIsToldAsTheSavesOwn)
{
    EDPSF form;
    // The form is built here without the list, so it is given the menu item its rights are looked
    // up under.
    form.setRightsItem("mnuEarningDeductions");
    form.setMode("A");
    form.Clear_Item();
    form.nameBox()->setText("Washing");
    form.MSALARY_TYPE->setCurrentText("EARNINGS");
    form.MCAL_FREQ->setCurrentText("MONTHLY");
    form.MEDPS_NATURE->setCurrentText("N.A.");
    // A click on a disabled button does nothing, so the loop below would fail for want of a
    // message rather than for its real subject.
    ASSERT_TRUE(form.Command2->isEnabled());
    // With the table renamed away the save gets past the form's own checks and fails in the
    // database.
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME TO EDPS_AWAY"));
    for (QPushButton* button : {form.Command1, form.Command2}) {
        messages.clear();
        button->click();
        ASSERT_EQ(messages.texts().size(), 1) << button->objectName().toStdString();
        // Only the beginning and the end of the text are compared; the error number and the words
        // between them are left open.
        EXPECT_TRUE(messages.last().startsWith("An error has been occur.....\nError Number : ")) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().endsWith("\nModule : EDPSF \nProcedure : Save_Record ")) << messages.last().toStdString();
        // A null pointer means that no override is left, so the save also gave the pointer back on
        // its failing path.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(form.nameBox()->text(), "Washing");
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // The table is put back before the last check, which reads from it.
    db().exec(QStringLiteral("ALTER TABLE EDPS_AWAY RENAME TO EDPS"));
    EXPECT_FALSE(readHeadByName(db(), "Washing").has_value());
}

TEST_P(HeadForms, TheMenuItemOpensTheHeadListWithTheUsersRights)
{
    // The head forms are registered first, so that the menu item has a form to open when it is
    // dispatched.
    registerHeadForms();
    FixedRights rights(false);
    // Only the middle right is granted. It is the one behind Command2, so the list must open with
    // Command1 and Command4 disabled.
    rights.set("mnuEarningDeductions", MenuRights{false, true, false});
    MAINF main;
    // The window keeps a pointer to rights. It is declared before main and therefore destroyed
    // after it, and the menu is refreshed only once the hook is set.
    main.hooks().rights = &rights;
    main.refreshAvailability();
    EXPECT_TRUE(main.menuItem("mnuEarningDeductions")->isEnabled());
    main.dispatch("mnuEarningDeductions");
    auto* heads = qobject_cast<EDPS1F*>(main.loadedForm("EDPS1F"));
    ASSERT_NE(heads, nullptr) << messages.texts().join('|').toStdString();
    EXPECT_GE(heads->rowCount(), 1); // the upgrade's GSLI head
    EXPECT_FALSE(heads->Command1->isEnabled());
    EXPECT_TRUE(heads->Command2->isEnabled());
    EXPECT_FALSE(heads->Command4->isEnabled());
    EXPECT_EQ(heads->LTITLE->text(), "Earnings  / Deductions / Perquisites / Salary Heads");
}

// On a 1366 x 768 screen the head form opens whole: every flag's caption has the width its text
// needs, inside the window. ZORV_FORMFIT_SHOTS=<folder> keeps a picture of it.
TEST_P(HeadForms, FlagCaptionsAreWholeOnA1366By768Screen)
{
    EDPSF form;
    form.Clear_Item();
    form.show();
    const QSize room(1366, 768 - 40 - 30);
    // The form gets the size it asks for, at least its minimum, and is then cut to the room, so
    // the room has the last word. The room is 1366 wide and 698 high, as 70 is taken off the 768.
    form.resize(form.sizeHint().expandedTo(form.minimumSizeHint()).boundedTo(room));
    // Lets pending layout and resize events run before widths are read; otherwise they could still
    // be those from before the resize.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (qEnvironmentVariableIsSet("ZORV_FORMFIT_SHOTS"))
        form.grab().save(qEnvironmentVariable("ZORV_FORMFIT_SHOTS") + QStringLiteral("/EDPSF.png"));
    EXPECT_LE(form.width(), room.width());
    int flags = 0;
    for (const QCheckBox* c : form.findChildren<QCheckBox*>()) {
        if (!c->isVisibleTo(&form) || c->parentWidget()->objectName() != QLatin1String("FFLAGS"))
            continue;
        ++flags;
        // "&&" stands for one visible ampersand and a single "&" marks the shortcut key and is not
        // drawn. The pair is first replaced by a "+" to hold its place, as removing "&" straight
        // away would lose it: "A && B" is measured as "A + B". A further 20 is asked for beyond
        // the text.
        const int need = c->fontMetrics().horizontalAdvance(QString(c->text()).replace("&&", "+").remove('&')) + 20;
        EXPECT_GE(c->width(), need) << c->text().toStdString();
        // The box's position is relative to its parent frame, so it is mapped to the form before
        // it is compared with the form's area.
        EXPECT_TRUE(form.rect().contains(QRect(c->mapTo(&form, QPoint(0, 0)), c->size()))) << c->text().toStdString();
    }
    // Keeps the test from passing with few or no flags examined, for instance if the frame's
    // object name changed and the loop skipped them all.
    EXPECT_GE(flags, 18);
    EXPECT_TRUE(form.CCODE_EXCLUSIONYN->isVisibleTo(&form));
}

ZORV_INSTANTIATE_BACKENDS(HeadForms);

} // namespace zorv::test
