/*
 * Builds and runs the entry form for salary heads and the list form that opens from the same
 * table. The constructor lays out the boxes and wires three combo boxes and four flags to methods
 * that show or hide the rows depending on them. A stored head comes in through one of the two
 * validate methods, which hand it to populate; Clear_Item puts the form back to a new head.
 * Save_Record checks the boxes, lays them over the stored record, writes it in a transaction and
 * publishes a new session when the names found by nature have changed. The key kept at loading
 * decides whether a save starts from a stored head or an empty one. The list form adds a delete
 * that refuses heads in use.
 */
#include "payroll/heads/forms/edpsf.h"
#include "foundation/context/typednumber.h"
#include "payroll/heads/formulacycles.h"
#include "ui/uiservices.h"
#include "foundation/common/commonfunctions.h"
#include "ui/entryboxes.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/context/headnames.h"
#include "foundation/context/sqlfragment.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"
#include "payroll/heads/forms/frmformulagen.h"
#include "tax/taxrun.h"

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

namespace zorv {

using namespace payroll::heads;

namespace {

// The session with the heads found by nature (Basic, HRA, Professional Tax, the employer's NPS
// head) read again from the head master, as every session is made; nullptr when they are as the
// session has them.
SessionPtr withHeadNamesReloaded(const Session& current)
{
    // The reload works on a copy, so whoever holds the current session sees no change in it. The
    // caller publishes the copy when one comes back.
    auto next = std::make_shared<Session>(current);
    payroll::PayrollContext& p = next->payroll;
    try {
        payroll::loadHeadNames(p);
    } catch (const std::exception&) {
        return nullptr;   // the head is saved; the names follow at the next session
    }
    const payroll::PayrollContext& was = current.payroll;
    // Only these six values are compared. A save that touches none of them, such as a new rate on
    // an ordinary head, gives nullptr and nothing is published. A further value found by nature
    // needs its own comparison here, or a change in it alone would go unnoticed.
    if (p.basicHeads == was.basicHeads && p.hraHeads == was.hraHeads && p.ptaxHeads == was.ptaxHeads && p.headBasic == was.headBasic
        && p.headHRA == was.headHRA && p.headEmployerNPS == was.headEmployerNPS)
        return nullptr;
    return next;
}

const char* const kTitle = "Earnings  / Deductions / Perquisites / Salary Heads";
const char* const kAllowanceLine = "Total value of Profits in lieu of salary as per 17(3)";

EditFormSpec headSpec()
{
    EditFormSpec s;
    s.table = QStringLiteral("EDPS");
    s.keyColumn = QStringLiteral("ID");
    s.keyBox = QStringLiteral("MID");
    s.heading = QString::fromLatin1(kTitle);
    // The boxes made from this list are looked up by column name through box() in the rest of the
    // form, so a renamed column must be renamed there too.
    s.fields = {
        {QStringLiteral("EDPS"), QStringLiteral("MEDPS"), QStringLiteral("Earnings / Deduction"), true},
        {QStringLiteral("SRNO"), QStringLiteral("MSRNO"), QStringLiteral("Sequence of Printing on Payslip")},
        {QStringLiteral("ATT_COL_NO"), QStringLiteral("MATT_COL_NO"), QStringLiteral("Column No. in Updation")},
        {QStringLiteral("SLIP_GROUP_NO"), QStringLiteral("MSLIP_GROUP_NO"), QStringLiteral("Group No. In Salary Slip")},
        {QStringLiteral("EDPS_RATE"), QStringLiteral("MEDPS_RATE"), QStringLiteral("Rate")},
        {QStringLiteral("EXEMPTION_AMT"), QStringLiteral("MEXEMPTION_AMT"), QStringLiteral("Exempt. Amount")},
        {QStringLiteral("REM_AMT"), QStringLiteral("MREM_AMT"), QStringLiteral("Maximum Limit")},
    };
    s.nameCaption = QStringLiteral("Salary Head");
    s.duplicateText = QStringLiteral("Duplicate Head...");
    return s;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    // Adding items to an empty combo box selects the first one. Going back to -1 leaves the choice
    // blank, so that the blank checks in Save_Record can tell that nothing was chosen.
    c->setCurrentIndex(-1);
    return c;
}

// Zero shows as an empty box, which typedNumber reads back as 0, so the value survives a load and
// a save. Fifteen significant digits keep a figure such as 1250.75 as it was typed, without binary
// rounding tails.
QString number(double v) { return v == 0 ? QString() : QString::number(v, 'g', 15); }

} // namespace


EDPSF::EDPSF(QWidget* parent) : Master_Edit_Form(QStringLiteral("EDPSF"), headSpec(), parent)
{
    QFormLayout* form = fieldsLayout();
    QStringList types;
    for (const auto& t : headTypes())
        types << QString::fromLatin1(t.text);
    MSALARY_TYPE = combo(this, "MSALARY_TYPE", true, types);
    MCAL_FREQ = combo(this, "MCAL_FREQ", true, headFrequencies());
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QLocale::c().standaloneMonthName(m, QLocale::LongFormat);
    MMONTH = combo(this, "MMONTH", true, months);
    // Nature and perquisite take only items of their lists, while type, frequency and month can
    // also be typed over. That is why Save_Record has to look the type's text up again.
    MEDPS_NATURE = combo(this, "MEDPS_NATURE", false, headNatures());
    // Starts empty, as its items come from the database. Clear_Item fills it.
    MPERK_ID = combo(this, "MPERK_ID", false, {});
    FMONTH = new QGroupBox(this);
    FMONTH->setObjectName(QStringLiteral("FMONTH"));
    auto* monthGrid = new QGridLayout(FMONTH);
    monthGrid->setContentsMargins(4, 2, 4, 2);
    for (int m = 0; m < 12; ++m) {
        CPAY_MONTH[size_t(m)] = new QCheckBox(QLocale::c().standaloneMonthName(m + 1, QLocale::ShortFormat), FMONTH);
        CPAY_MONTH[size_t(m)]->setObjectName(QStringLiteral("CPAY_MONTH%1").arg(m + 1));
        // Two rows of six: August has m = 7 and lands in row 1, column 1. The array counts from 0
        // while the object names count from 1, so the same box is CPAY_MONTH8.
        monthGrid->addWidget(CPAY_MONTH[size_t(m)], m / 6, m % 6);
    }
    // The row numbers are positions at the time of each insert. The six run upwards, each landing
    // just below the one before and pushing the remaining entries down; another order would mix
    // the rows.
    form->insertRow(1, QStringLiteral("Type"), MSALARY_TYPE);
    form->insertRow(2, QStringLiteral("Freq. of Calculation"), MCAL_FREQ);
    form->insertRow(3, QStringLiteral("Month"), MMONTH);
    form->insertRow(4, QString(), FMONTH);
    form->insertRow(5, QStringLiteral("Nature "), MEDPS_NATURE);
    form->insertRow(6, QStringLiteral("Perquisites Head"), MPERK_ID);

    // The exempt amount and the maximum limit each stand in a frame captioned with their name.
    auto framed = [form](QLineEdit* box, const char* name, const QString& caption) {
        int row = -1;
        QFormLayout::ItemRole role;
        // The row is looked up rather than fixed, so the frame goes back to where the box stood
        // even after the inserts above.
        form->getWidgetPosition(box, &row, &role);
        // takeRow hands the layout items over without deleting the widgets. The old caption is
        // deleted with its item, as the frame carries the caption now. Of the field only the item
        // goes: the box itself lives on and moves into the frame.
        const QFormLayout::TakeRowResult taken = form->takeRow(row);
        if (taken.labelItem) {
            delete taken.labelItem->widget();
            delete taken.labelItem;
        }
        delete taken.fieldItem;
        auto* frame = new QGroupBox(caption, box->parentWidget());
        frame->setObjectName(QString::fromLatin1(name));
        (new QVBoxLayout(frame))->addWidget(box);
        // The frame is now the widget the form layout knows for this row. Showing or hiding the
        // row must name the frame, as dependentFlags does; the box inside is no longer found
        // there.
        form->insertRow(row, frame);
        return frame;
    };
    FEXEMPTION_AMT = framed(box(QStringLiteral("EXEMPTION_AMT")), "FEXEMPTION_AMT", QStringLiteral("Exempt. Amount"));
    FREM_AMT = framed(box(QStringLiteral("REM_AMT")), "FREM_AMT", QStringLiteral("Maximum Limit"));

    // The flags, two columns beside the entries.
    auto* flags = new QGroupBox(this);
    flags->setObjectName(QStringLiteral("FFLAGS"));
    auto* grid = new QGridLayout(flags);
    // Takes the member pointer by reference, so one call both creates the check box and sets the
    // member. Inside the lambda the name box means this parameter, not the form's box() lookup.
    auto check = [&](QCheckBox*& box, const char* name, const char* caption, int row, int column) {
        box = new QCheckBox(QString::fromLatin1(caption), flags);
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(box, row, column);
    };
    // A flag and the one that depends on it share a row.
    check(CWORK_DAY, "CWORK_DAY", "Based on Days Worked", 0, 0);
    check(CFIX_AMOUNT, "CFIX_AMOUNT", "Fix Amount in case of Late DOJ", 0, 1);
    check(CTAXABLE, "CTAXABLE", "Contributes in Taxable Income", 1, 0);
    check(CTAX1, "CTAX1", "One Time Tax", 1, 1);
    check(CEXEMPTION, "CEXEMPTION", "Exemption", 2, 0);
    check(CNOT_INCOME_EXEMPTION, "CNOT_INCOME_EXEMPTION", "Don't Add Income = exemption in Form-16", 2, 1);
    check(CROUND_OFF, "CROUND_OFF", "Round it to Rupee", 3, 0);
    check(CPAYSLIP, "CPAYSLIP", "Print on Payslip", 3, 1);
    check(CPF, "CPF", "Contributes in PF Wages", 4, 0);
    check(CESI, "CESI", "Contributes in ESI Wages", 4, 1);
    check(CPTAX, "CPTAX", "Contributes in Professional Tax", 5, 0);
    check(CGSLI, "CGSLI", "Contributes in GSLI (Pension)", 5, 1);
    check(CBONUSYN, "CBONUSYN", "Contributes On Bonus", 6, 0);
    check(COT, "COT", "Contributes in OT", 6, 1);
    check(CREM, "CREM", "Part of Reimbursement", 7, 0);
    check(CNOTIONALYN, "CNOTIONALYN", "Is It Notional in Nature", 7, 1);
    // one of the two estimate flags shows, by type
    check(CESTIMATEYN, "CESTIMATEYN", "Estimate Rqd. in Computation", 8, 0);
    // Shares the cell with CESTIMATEYN. Visible_Invisible_Perk_Head shows exactly one of the two,
    // so they do not cover each other.
    check(CFESTIMATE, "CFESTIMATE", "Estimate not reqd  in computation", 8, 0);
    // A single ampersand in a caption would mark a shortcut key. Doubled, it shows as one plain
    // ampersand.
    check(CFNF, "CFNF", "Print on Full && Final", 8, 1);
    check(CSAL_CTCYN, "CSAL_CTCYN", "Show in Salary Register as part of CTC", 9, 0);
    check(CLOP, "CLOP", "Contributes in LOP", 9, 1);
    CLOP->hide(); // carries the stored value through a save
    check(CCODE_EXCLUSIONYN, "CCODE_EXCLUSIONYN", "Excluded from wages (Code on Social Security)", 10, 0);
    // The longest caption has the row to itself, across both columns.
    grid->addWidget(CCODE_EXCLUSIONYN, 10, 0, 1, 2);
    // The empty row below the flags takes the spare height, which keeps the rows above it close
    // together.
    grid->setRowStretch(11, 1);

    // Entries on the left, flags on the right.
    auto* outer = qobject_cast<QBoxLayout*>(layout());
    const int at = outer->indexOf(form);
    // A layout can have only one parent, so the entries are taken out of the outer layout before
    // they go into the new row. The index is read first, so that the row returns to the same
    // place.
    outer->removeItem(form);
    auto* row = new QHBoxLayout;
    row->addLayout(form, 2);
    row->addWidget(flags, 3);
    outer->insertLayout(at, row, 1);

    cmdFormula = new QPushButton(QStringLiteral("Add &Formula"), this);
    cmdFormula->setObjectName(QStringLiteral("cmdFormula"));
    cmdFormula->setAutoDefault(false);
    // The buttons' row is looked for as the last item of the outer layout, after the entries and
    // flags are back in place. The new button goes in just before Command1.
    if (auto* buttons = qobject_cast<QBoxLayout*>(outer->itemAt(outer->count() - 1)->layout()))
        buttons->insertWidget(buttons->indexOf(Command1), cmdFormula);

    // A failure while saving is told as the save's own, with the pointer back to normal.
    for (QPushButton* b : {Command1, Command2})
        disconnect(b, &QPushButton::clicked, this, nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Save_Record", [this] { Save_Record(true); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Save_Record", [this] { Save_Record(false); }); });
    connect(MSALARY_TYPE, &QComboBox::currentTextChanged, this, [this] { Visible_Invisible_Perk_Head(); });
    connect(MCAL_FREQ, &QComboBox::currentTextChanged, this, [this] { Visible_invisible_Month(); });
    connect(MEDPS_NATURE, &QComboBox::currentIndexChanged, this, [this] { VisibleInvisibleNature(); });
    for (QCheckBox* c : {CEXEMPTION, CREM, CTAXABLE, CWORK_DAY})
        connect(c, &QCheckBox::toggled, this, [this] { dependentFlags(); });
    connect(cmdFormula, &QPushButton::clicked, this, [this] { guarded("cmdFormula_Click", [this] { cmdFormula_Click(); }); });
    keys()->watch(this);
    MPERK_ID->installEventFilter(this);

    setMinimumWidth(1000);
    // Comes last because it touches the widgets made above and runs the show and hide methods,
    // which gives the form its first state.
    Clear_Item();
}

bool EDPSF::eventFilter(QObject* watched, QEvent* event)
{
    // Typing lookups are on again once the name box has the focus.
    if (watched == nameBox() && event->type() == QEvent::FocusIn)
        setLookupsActive(true);
    // Delete in the perquisite list takes its choice away.
    if (watched == MPERK_ID && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        MPERK_ID->setCurrentIndex(-1);
        // Returning true ends the key press here, so the combo box does not handle it as well.
        return true;
    }
    return Master_Edit_Form::eventFilter(watched, event);
}

// Save_Record walks this list in order and stops at the first box whose figure is refused, so the
// order decides which message the user meets first.
std::vector<std::pair<QLineEdit*, QString>> EDPSF::numberBoxes()
{
    // The captions are the boxes' own. Each box stores the number its text begins with ("12abc"
    // is 12, "abc" 0), sign and fraction included: a negative printing order prints first, a
    // negative limit or rate is the user's.
    return {
        {box(QStringLiteral("SRNO")), QStringLiteral("Sequence of Printing on Payslip")},
        {box(QStringLiteral("ATT_COL_NO")), QStringLiteral("Column No. in Updation")},
        {box(QStringLiteral("SLIP_GROUP_NO")), QStringLiteral("Group No. In Salary Slip")},
        {box(QStringLiteral("EDPS_RATE")), QStringLiteral("Rate")},
        {box(QStringLiteral("EXEMPTION_AMT")), QStringLiteral("Exempt. Amount")},
        {box(QStringLiteral("REM_AMT")), QStringLiteral("Maximum Limit")},
    };
}

// Hides the caption together with its field and closes the gap. The widget passed must be the one
// the layout itself holds for that row.
void EDPSF::setRow(QWidget* field, bool visible)
{
    fieldsLayout()->setRowVisible(field, visible);
}

// Runs at each change of the type's text, typed or chosen. Hiding the perquisite row also drops
// its choice, so no hidden perquisite reaches a save. ALLOWANCE chooses its usual line by itself,
// which is why populate sets the stored perquisite only after the type.
void EDPSF::Visible_Invisible_Perk_Head()
{
    const QString type = MSALARY_TYPE->currentText().toUpper();
    const bool perk = type == u"PERKS" || type == u"ALLOWANCE";
    setRow(MPERK_ID, perk);
    if (!perk)
        MPERK_ID->setCurrentIndex(-1);
    else if (type == u"ALLOWANCE")
        Select_Combo_Text(MPERK_ID, QString::fromLatin1(kAllowanceLine));
    const bool additions = type == u"VARIABLE ADDITIONS";
    // The flag that goes out of sight is also unchecked: switching from VARIABLE ADDITIONS to
    // another type clears CESTIMATEYN and leaves CFESTIMATE as it was.
    CESTIMATEYN->setVisible(additions);
    CFESTIMATE->setVisible(!additions);
    (additions ? CFESTIMATE : CESTIMATEYN)->setChecked(false);
}

// Only the rows change here. The month and the twelve check boxes keep their values when hidden,
// and Save_Record stores them whatever the frequency is.
void EDPSF::Visible_invisible_Month()
{
    setRow(MMONTH, MCAL_FREQ->currentText() == u"YEARLY");
    setRow(FMONTH, MCAL_FREQ->currentText().toUpper() == u"USER DEFINED");
}

// The rate belongs to the nature AWARD alone. Moving to another nature empties the box, and the
// next save then stores 0.
void EDPSF::VisibleInvisibleNature()
{
    const bool award = MEDPS_NATURE->currentText().toUpper() == u"AWARD";
    setRow(box(QStringLiteral("EDPS_RATE")), award);
    if (!award)
        box(QStringLiteral("EDPS_RATE"))->clear();
}

// Keeps the rule that a value whose flag rules it out is not held: both amounts empty with their
// flags off, and CTAX1 unchecked without CTAXABLE. CFIX_AMOUNT goes the other way and is open only
// while CWORK_DAY is off.
void EDPSF::dependentFlags()
{
    setRow(FEXEMPTION_AMT, CEXEMPTION->isChecked());
    if (!CEXEMPTION->isChecked())
        box(QStringLiteral("EXEMPTION_AMT"))->clear();
    setRow(FREM_AMT, CREM->isChecked());
    if (!CREM->isChecked())
        box(QStringLiteral("REM_AMT"))->clear();
    CTAX1->setVisible(CTAXABLE->isChecked());
    if (!CTAXABLE->isChecked())
        CTAX1->setChecked(false);
    CFIX_AMOUNT->setVisible(!CWORK_DAY->isChecked());
    if (CWORK_DAY->isChecked())
        CFIX_AMOUNT->setChecked(false);
}

void EDPSF::Clear_Item()
{
    Master_Edit_Form::Clear_Item();
    // With the loaded key at 0 the next save reads no stored head and begins from an empty record.
    m_loadedId = 0;
    m_loadedName.clear();
    nameBox()->setEnabled(true);
    MSALARY_TYPE->setEnabled(true);
    for (QComboBox* c : {MSALARY_TYPE, MCAL_FREQ, MMONTH}) {
        c->setCurrentIndex(-1);
        // The text is emptied too, since these boxes are editable and may hold words that are no
        // item of their lists.
        c->setEditText(QString());
    }
    MEDPS_NATURE->setCurrentIndex(-1);
    MPERK_ID->setCurrentIndex(-1);
    // This reaches the month boxes and the hidden CLOP as well, so a new head does not inherit the
    // LOP value of the one shown before.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    if (session().companyDb().isOpen())
        Fill_Combo_Distinct(session().companyDb(), MPERK_ID, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"),
                            SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("PERK12BA")}}, false, QString());
    // Filling the list can leave its first item selected, so the choice is taken away again.
    MPERK_ID->setCurrentIndex(-1);
    // Called directly, because a box set to the value it already has sends no signal. On a form
    // that was already blank the rows would otherwise not be arranged.
    Visible_Invisible_Perk_Head();
    Visible_invisible_Month();
    VisibleInvisibleNature();
    dependentFlags();
}

void EDPSF::populate(const HeadRecord& h)
{
    const db::Database& db = session().companyDb();
    keyBox()->setText(QString::number(h.id));
    nameBox()->setText(h.edps);
    // A reserved head keeps its name: the box is closed for typing until Clear_Item or another
    // head opens it.
    nameBox()->setEnabled(h.reserve != 1);
    m_loadedId = h.id;
    m_loadedName = h.edps;
    // Setting the type fires Visible_Invisible_Perk_Head, so it comes before the flags and the
    // perquisite, which that method may change. A stored code outside the known types leaves the
    // box blank, and the user must choose a type before the head can be saved.
    if (const HeadType* t = headTypeOfCode(h.salaryType)) {
        MSALARY_TYPE->setCurrentText(QString::fromLatin1(t->text));
    } else {
        MSALARY_TYPE->setCurrentIndex(-1);
        MSALARY_TYPE->setEditText(QString());
        Messages::info(QStringLiteral("Invalid Salary type : ") + h.salaryType);
    }
    MCAL_FREQ->setCurrentText(h.calFreq);
    MMONTH->setCurrentText(h.month);
    Select_Combo_Text(MEDPS_NATURE, h.nature);
    // The order matters, as a toggle of a watched box runs dependentFlags. CTAXABLE comes before
    // CTAX1 and CWORK_DAY before CFIX_AMOUNT; a dependent flag set too early could be changed by a
    // toggle in between.
    const std::pair<QCheckBox*, int> flags[] = {
        {CWORK_DAY, h.workDay}, {CROUND_OFF, h.roundOff}, {CPAYSLIP, h.payslip}, {CEXEMPTION, h.exemption},
        {CTAXABLE, h.taxable}, {CTAX1, h.tax1}, {CPF, h.pf}, {CESI, h.esi}, {CPTAX, h.ptax}, {CREM, h.rem},
        {CNOTIONALYN, h.notional}, {CGSLI, h.gsli}, {COT, h.ot}, {CNOT_INCOME_EXEMPTION, h.notIncomeExemption},
        {CFIX_AMOUNT, h.fixAmount}, {CESTIMATEYN, h.estimate}, {CFESTIMATE, h.festimate}, {CBONUSYN, h.bonus},
        {CFNF, h.fnf}, {CSAL_CTCYN, h.salCtc}, {CLOP, h.lop.value_or(0)}, {CCODE_EXCLUSIONYN, h.codeExclusion},
    };
    // Only 1 counts as on. Any other stored value shows as off and becomes 0 at the next save; a
    // missing LOP value is treated the same way.
    for (const auto& [box, value] : flags)
        box->setChecked(value == 1);
    for (int m = 0; m < 12; ++m)
        CPAY_MONTH[size_t(m)]->setChecked(h.payMonth[size_t(m)] == 1);
    // The amounts follow the flags. Set earlier, they would be wiped by dependentFlags while their
    // flag was still off.
    box(QStringLiteral("REM_AMT"))->setText(number(h.remAmt));
    box(QStringLiteral("EXEMPTION_AMT"))->setText(number(h.exemptionAmt));
    box(QStringLiteral("SRNO"))->setText(number(h.srno));
    box(QStringLiteral("ATT_COL_NO"))->setText(number(h.attColNo));
    box(QStringLiteral("SLIP_GROUP_NO"))->setText(number(h.slipGroupNo));
    box(QStringLiteral("EDPS_RATE"))->setText(number(h.edpsRate));
    // The type of a head that headInStructure reports cannot be changed here. The other entries
    // stay open.
    MSALARY_TYPE->setEnabled(!headInStructure(db, h.id));
    MPERK_ID->setCurrentIndex(-1);
    if (h.perkId > 0)
        Select_Combo_Text(MPERK_ID, CommonFunctions::Master_Name_Of_Id(db, h.perkId));
    // Both run again over the filled boxes, since unchanged boxes sent no signal. Stored values
    // that break the rules drop out here: with exemption 0 and an exempt amount of 500, the box
    // ends empty and a save writes 0.
    VisibleInvisibleNature();
    dependentFlags();
}

// Loads the head of the typed key. When there is none the form goes back to a new head, so the
// values of the head shown before cannot be saved under it.
void EDPSF::Validate_Event()
{
    const auto h = readHead(session().companyDb(), keyValue());
    if (!h) {
        Clear_Item();
        return;
    }
    populate(*h);
}

// The same path as Validate_Event, by name. A name that is not found also resets the loaded key to
// 0.
void EDPSF::Validate_Event_of_EDPS()
{
    const auto h = readHeadByName(session().companyDb(), nameBox()->text());
    if (!h) {
        Clear_Item();
        return;
    }
    populate(*h);
}

// Returns true only after the commit; a missing right or a refused entry gives false and leaves
// the form filled for correction. The checks that need only the boxes come first, then those that
// read the database, and writeHead has the last word.
bool EDPSF::Save_Record(bool unload)
{
    if (!mayWrite(rightsItem(), saveRight(MMODE)))
        return false;
    // Ends a check in one statement: it tells the reason, puts the focus where the entry is to be
    // corrected and always returns false.
    auto refuse = [](const QString& text, QWidget* focus) {
        Messages::info(text);
        focus->setFocus();
        return false;
    };
    const QString name = nameBox()->text().trimmed();
    nameBox()->setText(name);
    if (name.isEmpty())
        return refuse(QStringLiteral("Salary Head Can't Be Blank..."), nameBox());
    if (MSALARY_TYPE->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Salary Type Can't Be Blank..."), MSALARY_TYPE);
    if (MCAL_FREQ->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Calculation Frequency Can't Be Blank..."), MCAL_FREQ);
    // The number boxes, in the form's order: only a figure past the amount limit is refused.
    for (const auto& [numberBox, caption] : numberBoxes())
        if (!readTypedNumber(numberBox, caption))
            return false;
    // A head based on days worked may not have an updation column. With the flag on, column 3 is
    // refused, while an empty box or 0 passes.
    if (CWORK_DAY->isChecked() && payroll::typedNumber(box(QStringLiteral("ATT_COL_NO"))->text()) > 0)
        return refuse(QStringLiteral("Can't Add This Head into Column Wise Updation While [Based On Work Days]"),
                      box(QStringLiteral("ATT_COL_NO")));
    if (MEDPS_NATURE->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("EDPS Nature Can't Be Blank...."), MEDPS_NATURE);
    // Read once and used twice: a visible row must have a choice, and a hidden one later stores 0
    // as the perquisite.
    const bool perkShown = fieldsLayout()->isRowVisible(MPERK_ID);
    if (perkShown && MPERK_ID->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Perquisites Can't Be Blank..."), MPERK_ID);

    const db::Database& db = session().companyDb();
    // The head is read again at saving time rather than kept from loading. If it has gone since
    // then, stored is empty and the entries are treated as a new head.
    const std::optional<HeadRecord> stored = m_loadedId > 0 ? readHead(db, m_loadedId) : std::nullopt;
    // A type outside the list would store a side that does not follow the type: refused.
    const HeadType* type = headTypeOfText(MSALARY_TYPE->currentText());
    if (!type)
        return refuse(QStringLiteral("Invalid Salary type : ") + (stored ? stored->salaryType : MSALARY_TYPE->currentText()),
                      MSALARY_TYPE);
    if (!Validate_Name()) {
        nameBox()->setFocus();
        return false;
    }

    // Starting from the stored record keeps what the form does not set, such as the key and the
    // reserve mark. A default record in its place would lose them.
    HeadRecord h = stored ? *stored : HeadRecord{};
    h.edps = name;
    h.salaryType = QString::fromLatin1(type->code);
    // The side is never entered by the user. It comes from the type's own entry, so the two cannot
    // disagree.
    h.side = QString::fromLatin1(type->side);
    h.calFreq = MCAL_FREQ->currentText();
    h.nature = MEDPS_NATURE->currentText();
    h.month = MMONTH->currentText();
    for (int m = 0; m < 12; ++m)
        h.payMonth[size_t(m)] = CPAY_MONTH[size_t(m)]->isChecked() ? 1 : 0;
    auto flag = [](const QCheckBox* c) { return c->isChecked() ? 1 : 0; };
    h.workDay = flag(CWORK_DAY);
    h.roundOff = flag(CROUND_OFF);
    h.payslip = flag(CPAYSLIP);
    h.exemption = flag(CEXEMPTION);
    h.taxable = flag(CTAXABLE);
    h.tax1 = flag(CTAX1);
    h.pf = flag(CPF);
    h.esi = flag(CESI);
    h.ptax = flag(CPTAX);
    h.rem = flag(CREM);
    h.notional = flag(CNOTIONALYN);
    h.gsli = flag(CGSLI);
    h.ot = flag(COT);
    h.notIncomeExemption = flag(CNOT_INCOME_EXEMPTION);
    h.fixAmount = flag(CFIX_AMOUNT);
    h.estimate = flag(CESTIMATEYN);
    h.festimate = flag(CFESTIMATE);
    h.bonus = flag(CBONUSYN);
    h.fnf = flag(CFNF);
    h.salCtc = flag(CSAL_CTCYN);
    h.lop = flag(CLOP);
    h.codeExclusion = flag(CCODE_EXCLUSIONYN);
    h.remAmt = payroll::typedNumber(box(QStringLiteral("REM_AMT"))->text());
    h.exemptionAmt = payroll::typedNumber(box(QStringLiteral("EXEMPTION_AMT"))->text());
    // The column and the group are whole-number columns: a fraction is held as its nearest whole.
    h.attColNo = std::round(payroll::typedNumber(box(QStringLiteral("ATT_COL_NO"))->text()));
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The rate and the printing order
    // below keep their fractions.
    h.slipGroupNo = int(std::lround(payroll::typedNumber(box(QStringLiteral("SLIP_GROUP_NO"))->text())));
    h.edpsRate = payroll::typedNumber(box(QStringLiteral("EDPS_RATE"))->text());
    h.srno = payroll::typedNumber(box(QStringLiteral("SRNO"))->text());
    // The old line's name is needed because FORM12BA is matched by name, not by key. It stays
    // empty for a new head or one that had no perquisite.
    const QString oldPerk = stored && stored->perkId > 0 ? CommonFunctions::Master_Name_Of_Id(db, stored->perkId) : QString();
    h.perkId = perkShown ? CommonFunctions::Master_Id_Of_Name(db, QStringLiteral("PERK12BA"), MPERK_ID->currentText()) : 0;
    // True only when the head had a perquisite line and now has none. Changing from one line to
    // another, or having none before and after, leaves it false.
    const bool clearPerk = h.perkId == 0 && !oldPerk.isEmpty();
    if (clearPerk)
        Messages::info(QStringLiteral("12ba is going to update..."));

    {
        // The head and the 12BA lines share one transaction. The refusals below return before the
        // commit, so nothing of a refused save is committed.
        db::Transaction t(db);
        const HeadSaveResult r = writeHead(db, h);
        // writeHead can still refuse after the form's own checks, above all for formulas that
        // mention the head: a longer new name may overfill them or close a circle. formulaHeads
        // then names the heads concerned.
        switch (r.status) {
        case HeadSave::Saved:
            break;
        case HeadSave::NameBlank:
            return refuse(QStringLiteral("Salary Head Can't Be Blank..."), nameBox());
        case HeadSave::NameInvalid:
            return refuse(QStringLiteral("Invalid Character Used..."), nameBox());
        case HeadSave::NameTaken:
            return refuse(QStringLiteral("Duplicate Head..."), nameBox());
        case HeadSave::FormulaTooLong:
            return refuse(QStringLiteral("The new name makes the formula longer than 2000 characters in : ")
                              + r.formulaHeads.join(QStringLiteral(", ")),
                          nameBox());
        case HeadSave::FormulaCycle:
            return refuse(QStringLiteral("With the new name the formulas of the heads %1 refer to one another; "
                                         "the head is not saved...")
                              .arg(cycleText(r.formulaHeads)),
                          nameBox());
        }
        if (clearPerk) {
            // The old line's amounts are set to zero for the session's year before the lines are
            // computed again, so its former figures are not left standing in between.
            db.execute(QStringLiteral("UPDATE FORM12BA SET GAMOUNT = 0, EAMOUNT = 0, TAMOUNT = 0 WHERE FY_ID = ? AND HEAD = ?"),
                       {session().payroll.fyId, oldPerk});
            // Every employee's lines of the year built again from the salary lines.
            struct Hourglass {
                // The cursor is tied to a scope because override cursors stack, and each one set
                // needs its own restore. The destructor gives it back even when the computation
                // throws.
                Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
                ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
            } hourglass;
            tax::computeForm12BA(session().payroll, {});
        }
        t.commit();
    }

    // A head of a nature the session names (Basic, HRA, the employer's NPS) is known to every open
    // form from now on: the session is published again with the head master's names.
    if (auto next = withHeadNamesReloaded(session()))
        services().sessions().publish(next);

    setSavedName(name);
    Clear_Item();
    if (nameBox()->isEnabled())
        nameBox()->setFocus();
    // Command1 closes the form after a save. Command2 leaves it open and empty, ready for the next
    // head.
    if (unload)
        accept();
    return true;
}

// Made at the first use and kept for later ones. As a child of this form it is deleted along with
// it.
frmFormulaGen* EDPSF::formulaGenerator()
{
    if (!m_generator)
        m_generator = new frmFormulaGen(this);
    return m_generator;
}

// The generator is reused, so the table, head name and rights are handed over at each click,
// before its load event runs. The name is taken from the box as it stands, saved or not.
void EDPSF::cmdFormula_Click()
{
    frmFormulaGen* g = formulaGenerator();
    g->MTABLE = QStringLiteral("EDPS");
    g->MFIELD_NAME->setText(nameBox()->text());
    g->setRights(rightsItem(), saveRight(MMODE));
    g->Form_Load_Event();
    services().runModal(*g);
}

// =============================================================================================

namespace {

ListFormSpec headListSpec()
{
    ListFormSpec s;
    // The six columns stand in the same order as the captions below, so a column added here needs
    // its caption at the same place. The key settles ties: of two heads on one side with printing
    // order 5, the lower ID comes first.
    s.listSql = QStringLiteral("SELECT ID, EDPS, E_D, CAL_FREQ, SRNO, ATT_COL_NO FROM EDPS ORDER BY E_D DESC, SRNO, ID");
    s.columns = {{QStringLiteral("ID"), 0},         {QStringLiteral("Name"), 36},      {QStringLiteral("Type"), 20},
                 {QStringLiteral("Cal. Freq"), 20}, {QStringLiteral("Slip Srno"), 10}, {QStringLiteral("Column No."), 10}};
    s.locateColumn = 2;
    s.table = QStringLiteral("EDPS");
    s.findField = QStringLiteral("EDPS");
    s.findTable = QStringLiteral("EDPS");
    s.findCaption = QStringLiteral("Find Eearning/Deduction Heads...");
    s.editForm = QStringLiteral("EDPSF");
    return s;
}

} // namespace

EDPS1F::EDPS1F(QWidget* parent) : List_Edit_Form_Pair(QStringLiteral("EDPS1F"), headListSpec(), parent)
{
    // The title label may be absent, so it is tested before use.
    if (LTITLE)
        LTITLE->setText(QString::fromLatin1(kTitle));
    // The head's own delete: reserved and used heads are refused, formulas included.
    disconnect(Command4, &QPushButton::clicked, this, nullptr);
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Head(); }); });
}

// Use is checked twice: first to tell the user the reason before asking, then by deleteHead inside
// the transaction, as another user may take the head into use while the question stands open.
void EDPS1F::Delete_Head()
{
    const qint64 id = currentKey();
    // Key 0 means there is no current row to delete.
    if (id == 0)
        return;
    if (!mayWrite(rightsItem(), security::Right::Delete))
        return;
    const db::Database& db = session().companyDb();
    const HeadUseResult use = headUse(db, id);
    switch (use.use) {
    case HeadUse::NotFound:
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    case HeadUse::Reserved:
        Messages::info(QStringLiteral("This Is Reserve Head..."));
        return;
    case HeadUse::InTable:
        Messages::info(QStringLiteral("Transaction Found In Table : ") + use.table);
        return;
    case HeadUse::InFormula:
        Messages::info(QStringLiteral("Head Used In Formula Of : ") + use.formulaHeads.join(QStringLiteral(", ")));
        return;
    case HeadUse::None:
        break;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete...yes/no"), QString(), true))
        return;
    {
        db::Transaction t(db);
        // Leaving here skips the commit, so a head that came into use meanwhile is kept.
        if (deleteHead(db, id).use != HeadUse::None)
            return; // taken into use since the check
        t.commit();
    }
    Form_Load_Event();
}

} // namespace zorv

#include "moc_edpsf.cpp"
