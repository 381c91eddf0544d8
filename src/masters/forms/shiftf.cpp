/*
 * Keeps the list of work shifts and the panel where one shift is added or changed. The constructor
 * hands the paged frame its layout through shiftSpec() and fills the panel page with boxes; the
 * frame then drives the overrides here. Records travel from readShift into the boxes through
 * Populate_Item, and back through Validate_Item and Commit_Record into writeShift. The working
 * hours box is derived: CalculateHours fills it from the in time, the out time and the two-day
 * tick, on edits and again at the save. Box texts are the working state between these steps, so
 * reading and writing them must go through the same number conversions.
 */
#include "masters/forms/shiftf.h"
#include "ui/widgethelpers.h"
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "masters/calendarmasters.h"
#include "ui/entryboxes.h"
#include "masters/forms/leavecheck.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/typednumber.h"
#include "ui/lookups.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <cmath>

namespace zorv {

namespace {

PagedMasterSpec shiftSpec()
{
    PagedMasterSpec s;
    s.serialHeading = QStringLiteral("SNo.");
    s.serialWidth = px(500);
    // Five headings for the five cells listRow() builds, in the same order; the frame adds the
    // serial column before them and the hidden id column after. A column added here needs its cell
    // there and its field in listQuery().
    s.columns = {{QStringLiteral("Shift Name"), px(5400)},
                 {QStringLiteral("Lunch Time1"), px(1500)},
                 {QStringLiteral("Lunch Time2"), px(1500)},
                 {QStringLiteral("In Time"), px(1500)},
                 {QStringLiteral("Ount Time"), px(1500)}};
    s.panel = QRect(px(1920), px(2025), px(8445), px(4740));
    s.findButton = QStringLiteral("Command5");
    s.hasFind = false;
    s.okCaption = QStringLiteral("&Ok");
    s.addText = QStringLiteral("Add New Shift");
    s.modifyText = QStringLiteral("Modify Shift");
    s.blankRowText = QStringLiteral("Record Not Found.....");
    s.editNotFoundText = QStringLiteral("Record Not Found...");
    s.deleteNotFoundText = QStringLiteral("Record Not found...");
    // A shift that employees or their days carry stays.
    s.usage.uses = masterReferences(QStringLiteral("SHIFT"));
    return s;
}

// Uses Qt's default number format: at most six significant digits and no trailing zeros, so the
// time 9.30 reads "9.3" and 9.00 reads "9".
QString numberText(double v)
{
    return QString::number(v);
}

} // namespace

SHIFTF::SHIFTF(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("SHIFTF"), shiftSpec(), parent)
{
    SSTab1->setTabText(0, QStringLiteral("Shift"));
    QWidget* page = panelPage();
    // Takes the member pointer by reference, so the call itself sets the member. The rows table,
    // the tab order and the connections below copy these pointers, so every box must be made
    // before them.
    const auto make = [page](QLineEdit*& b, const char* name) {
        b = new QLineEdit(page);
        b->setObjectName(QString::fromLatin1(name));
    };
    make(MSHIFT_NAME, "MSHIFT_NAME");
    make(MLUNCH_TIME1, "MLUNCH_TIME1");
    make(MLUNCH_TIME2, "MLUNCH_TIME2");
    make(MIN_TIME, "MIN_TIME");
    make(MOUT_TIME, "MOUT_TIME");
    make(MTOT_HOUR, "MTOT_HOUR");
    make(MATOT_HOUR, "MATOT_HOUR");
    make(MPRESENT_HOUR, "MPRESENT_HOUR");
    make(MOUT_TIME_GRACE, "MOUT_TIME_GRACE");
    make(MHD_HOUR, "MHD_HOUR");
    make(MIN_TIME_GRACE, "MIN_TIME_GRACE");
    make(MOT_AFTER, "MOT_AFTER");
    make(MSHORT_LEAVE_NO, "MSHORT_LEAVE_NO");
    make(MSHORT_LEAVE_DURATION, "MSHORT_LEAVE_DURATION");
    make(MLATE_NO, "MLATE_NO");
    make(MLATE_DURATION, "MLATE_DURATION");
    // The figure is computed, never typed: the box is read-only and takes no focus, by click or by
    // Tab.
    MTOT_HOUR->setReadOnly(true);
    MTOT_HOUR->setFocusPolicy(Qt::NoFocus);
    MTOT_HOUR->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
    CTWO_DAYS = new QCheckBox(QStringLiteral("Shift Covers Two Days"), page);
    CTWO_DAYS->setObjectName(QStringLiteral("CTWO_DAYS"));

    // Two boxes a row, left before right.
    auto* grid = new QWidget(page);
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Shift Name"), grid), 0, 0);
    g->addWidget(MSHIFT_NAME, 0, 1, 1, 3);
    const struct {
        const char* left;
        QLineEdit* leftBox;
        const char* right;
        QLineEdit* rightBox;
    } rows[] = {{"Lunch Time1", MLUNCH_TIME1, "Lunch Time2", MLUNCH_TIME2},
                {"In Time", MIN_TIME, "Out Time", MOUT_TIME},
                {"Working Hours For Over Time", MTOT_HOUR, "Hours For OT Amount", MATOT_HOUR},
                {"Minimum Working Hours For Present", MPRESENT_HOUR, "Out Time Grace (Hours)", MOUT_TIME_GRACE},
                {"Minimum Working Hours For HalfDay", MHD_HOUR, "In Time Grace (Minutes)", MIN_TIME_GRACE},
                {"Over Time Starts After", MOT_AFTER, nullptr, nullptr},
                {"No Of Short Leaves", MSHORT_LEAVE_NO, "Short Leave Duration", MSHORT_LEAVE_DURATION},
                {"No Of Late Coming Allowed", MLATE_NO, "Late Duration", MLATE_DURATION}};
    // Row 0 holds the name, so the eight table rows land on grid rows 1 to 8 and the check box on
    // row 9.
    int r = 1;
    for (const auto& row : rows) {
        g->addWidget(new QLabel(QString::fromLatin1(row.left), grid), r, 0);
        g->addWidget(row.leftBox, r, 1);
        // A null right caption marks a row with a single box; its third column then shows the unit
        // instead of a second caption.
        if (row.right) {
            g->addWidget(new QLabel(QString::fromLatin1(row.right), grid), r, 2);
            g->addWidget(row.rightBox, r, 3);
        } else {
            g->addWidget(new QLabel(QStringLiteral(" (Hours)"), grid), r, 2);
        }
        ++r;
    }
    g->addWidget(CTWO_DAYS, r, 0, 1, 2);
    panelFields()->addRow(grid);
    keepOwnTabOrder();
    QWidget::setTabOrder(MSHIFT_NAME, MLUNCH_TIME1);
    // Down the list each box hands the focus to the next, 15 links for 16 widgets. MATOT_HOUR
    // follows MOUT_TIME directly because MTOT_HOUR between them takes no focus.
    QList<QWidget*> order{MLUNCH_TIME1,   MLUNCH_TIME2,       MIN_TIME,        MOUT_TIME,    MATOT_HOUR,
                          MPRESENT_HOUR,  MOUT_TIME_GRACE,    MHD_HOUR,        MIN_TIME_GRACE, MOT_AFTER,
                          MSHORT_LEAVE_NO, MSHORT_LEAVE_DURATION, MLATE_NO,    MLATE_DURATION, CTWO_DAYS,
                          okButton};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // editingFinished comes from the user leaving the box or pressing Enter, not from setText(),
    // so filling the panel from a record does not recalculate. toggled does fire on setChecked(),
    // which is why Clear_Item and Populate_Item block it.
    const auto recalc = [this] { guarded("CalculateHours", [this] { CalculateHours(); }); };
    connect(MIN_TIME, &QLineEdit::editingFinished, this, recalc);
    connect(MOUT_TIME, &QLineEdit::editingFinished, this, recalc);
    connect(CTWO_DAYS, &QCheckBox::toggled, this, recalc);
    new LeaveCheck(MSHIFT_NAME, [this] { return Validate_Name(); }, {okButton, anotherButton, cancelButton});
}

SHIFTF::~SHIFTF() = default;

QWidget* SHIFTF::firstField() const
{
    return MSHIFT_NAME;
}

QList<QLineEdit*> SHIFTF::boxes() const
{
    // Clear_Item empties exactly these. Unlike numberFields() the list includes the name and the
    // computed MTOT_HOUR; a box left out would carry the previous record's value into a new shift.
    return {MSHIFT_NAME, MLUNCH_TIME1,  MLUNCH_TIME2,    MIN_TIME, MTOT_HOUR,       MATOT_HOUR,
            MOUT_TIME,   MOUT_TIME_GRACE, MIN_TIME_GRACE, MPRESENT_HOUR, MHD_HOUR, MOT_AFTER,
            MSHORT_LEAVE_NO, MSHORT_LEAVE_DURATION, MLATE_NO, MLATE_DURATION};
}

void SHIFTF::CalculateHours()
{
    // A time past the amount limit gives no working hours; the save refuses it.
    const double in = payroll::typedNumber(MIN_TIME->text());
    const double out = payroll::typedNumber(MOUT_TIME->text());
    // fabs() applies the limit to negative figures as well. On this return MTOT_HOUR keeps the
    // text it had.
    if (std::fabs(in) > entry::kAmountLimit || std::fabs(out) > entry::kAmountLimit)
        return;
    MTOT_HOUR->setText(numberText(shiftWorkingHours(in, out, CTWO_DAYS->isChecked())));
}

// Every box stores the number its text begins with ("9.30am" is 9.3, "abc" 0): times as
// hours.minutes, whatever the minutes and hours, and counts and hours of any size or sign. Only a
// figure past the amount limit is refused, by the box's caption.
std::vector<std::pair<QLineEdit*, QString>> SHIFTF::numberFields() const
{
    const auto f = [](const char* caption) { return QString::fromLatin1(caption); };
    // MTOT_HOUR is absent because it is not typed. Validate_Item goes through the boxes in this
    // order and stops at the first refusal, so the order decides which one the user hears about.
    return {{MLUNCH_TIME1, f("Lunch Time1")},
            {MLUNCH_TIME2, f("Lunch Time2")},
            {MIN_TIME, f("In Time")},
            {MOUT_TIME, f("Out Time")},
            {MATOT_HOUR, f("Hours For OT Amount")},
            {MPRESENT_HOUR, f("Minimum Working Hours For Present")},
            {MOUT_TIME_GRACE, f("Out Time Grace (Hours)")},
            {MHD_HOUR, f("Minimum Working Hours For HalfDay")},
            {MIN_TIME_GRACE, f("In Time Grace (Minutes)")},
            {MOT_AFTER, f("Over Time Starts After")},
            {MSHORT_LEAVE_NO, f("No Of Short Leaves")},
            {MSHORT_LEAVE_DURATION, f("Short Leave Duration")},
            {MLATE_NO, f("No Of Late Coming Allowed")},
            {MLATE_DURATION, f("Late Duration")}};
}

SqlFragment SHIFTF::listQuery() const
{
    // listRow() reads these fields by position, 0 the id to 5 the out time, so the two must change
    // together.
    return {QStringLiteral("SELECT ID, SHIFT_NAME, LUNCH_TIME1, LUNCH_TIME2, IN_TIME, OUT_TIME FROM SHIFT ORDER BY ID"), {}};
}

PagedRow SHIFTF::listRow(const QSqlRecord& record) const
{
    PagedRow row{record.value(0).toLongLong(), {record.value(1).toString()}};
    // Fields 2 to 5 are the four times. A NULL time converts to 0 and shows as "0".
    for (int c = 2; c <= 5; ++c)
        row.cells << numberText(record.value(c).toDouble());
    return row;
}

void SHIFTF::Clear_Item()
{
    for (QLineEdit* b : boxes())
        b->clear();
    // With signals on, unticking a ticked box would run CalculateHours and put a figure back into
    // the MTOT_HOUR just cleared.
    CTWO_DAYS->blockSignals(true);
    CTWO_DAYS->setChecked(false);
    CTWO_DAYS->blockSignals(false);
}

bool SHIFTF::Populate_Item(qint64 id)
{
    const auto s = readShift(session().companyDb(), id);
    // Returns before any box is touched, so a missing record leaves the panel's contents as they
    // were.
    if (!s)
        return false;
    setLookupsActive(false);
    MSHIFT_NAME->setText(s->name);
    const std::pair<QLineEdit*, double> values[] = {
        {MLUNCH_TIME1, s->lunchTime1},     {MLUNCH_TIME2, s->lunchTime2},   {MIN_TIME, s->inTime},
        {MOUT_TIME, s->outTime},           {MTOT_HOUR, s->totHour},         {MATOT_HOUR, s->atotHour},
        {MPRESENT_HOUR, s->presentHour},   {MOUT_TIME_GRACE, s->outTimeGrace}, {MHD_HOUR, s->hdHour},
        {MIN_TIME_GRACE, s->inTimeGrace},  {MOT_AFTER, s->otAfter},         {MSHORT_LEAVE_NO, s->shortLeaveNo},
        {MSHORT_LEAVE_DURATION, s->shortLeaveDuration}, {MLATE_NO, s->lateNo}, {MLATE_DURATION, s->lateDuration}};
    for (const auto& [box, value] : values)
        box->setText(numberText(value));
    // The stored working hours are already in MTOT_HOUR; a toggled signal here would replace them
    // with a fresh calculation.
    CTWO_DAYS->blockSignals(true);
    CTWO_DAYS->setChecked(s->twoDays);
    CTWO_DAYS->blockSignals(false);
    return true;
}

bool SHIFTF::Validate_Name()
{
    // Check_Duplicate_Value answers true for a name already taken, hence the negation: true here
    // means the name may be used. The name goes in as typed, with the id from MFIELD_ID beside it.
    return !Check_Duplicate_Value(session().companyDb(), QStringLiteral("SHIFT"), QStringLiteral("SHIFT_NAME"), MSHIFT_NAME->text(),
                                  QStringLiteral("ID"), qint64(std::llround(payroll::leadingNumber(MFIELD_ID->text()))));
}

bool SHIFTF::Validate_Item()
{
    if (MSHIFT_NAME->text().isEmpty()) {
        MSHIFT_NAME->setFocus();
        Messages::info(QStringLiteral("Shift Name Can't be Blank..."));
        return false;
    }
    for (const auto& [box, caption] : numberFields())
        if (!readTypedNumber(box, caption))
            return false;
    // Zero counts as blank, so an empty box, "0" and "abc" are all refused here, although
    // numberFields() lets them pass for the other boxes.
    if (payroll::typedNumber(MATOT_HOUR->text()) == 0) {
        MATOT_HOUR->setFocus();
        Messages::info(QStringLiteral("Over Time Calculation Hours Can't Be Blank..."));
        return false;
    }
    // The name's own check again: a click on a button leaves the box without it.
    if (!Validate_Name()) {
        MSHIFT_NAME->setFocus();
        return false;
    }
    return true;
}

// Runs after Validate_Item has accepted the boxes, so the figures read here are within the amount
// limit. Opening a shift and saving it untouched still recalculates its working hours, which may
// differ from the stored ones.
PagedRow SHIFTF::Commit_Record(const db::Database& db)
{
    // The working hours always follow the times, whatever the box shows.
    CalculateHours();
    ShiftRecord s;
    s.id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    s.name = MSHIFT_NAME->text();
    const auto n = [](QLineEdit* box) { return payroll::typedNumber(box->text()); };
    s.inTime = n(MIN_TIME);
    s.outTime = n(MOUT_TIME);
    s.outTimeGrace = n(MOUT_TIME_GRACE);
    s.inTimeGrace = n(MIN_TIME_GRACE);
    s.lunchTime1 = n(MLUNCH_TIME1);
    s.lunchTime2 = n(MLUNCH_TIME2);
    s.totHour = n(MTOT_HOUR);
    s.atotHour = n(MATOT_HOUR);
    s.presentHour = n(MPRESENT_HOUR);
    s.hdHour = n(MHD_HOUR);
    s.otAfter = n(MOT_AFTER);
    s.twoDays = CTWO_DAYS->isChecked();
    s.shortLeaveNo = n(MSHORT_LEAVE_NO);
    s.shortLeaveDuration = n(MSHORT_LEAVE_DURATION);
    s.lateNo = n(MLATE_NO);
    s.lateDuration = n(MLATE_DURATION);
    // The id returned by writeShift is passed on instead of s.id, which is 0 for a new shift. The
    // name beside it is what the list then looks for to select the saved row.
    const qint64 id = writeShift(db, s);
    return {id, {MSHIFT_NAME->text()}};
}

bool SHIFTF::Record_Exists(qint64 id) const
{
    // Uses the same read as Populate_Item, so Edit and Delete agree on whether a shift exists.
    return readShift(session().companyDb(), id).has_value();
}

void SHIFTF::Delete_Record(const db::Database& db, qint64 id)
{
    // Removes the SHIFT row alone; Delete_Item has already refused a shift found in use through
    // the spec's usage. The statement runs on the passed db so that it belongs to the delete's
    // transaction.
    db.execute(QStringLiteral("DELETE FROM SHIFT WHERE ID = ?"), {id});
}

} // namespace zorv

#include "moc_shiftf.cpp"
