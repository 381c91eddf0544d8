/*
 * Builds the employee details page and carries text, choices and marks between its widgets and an
 * EmployeeEntry. The constructor creates and lays out the widgets; fillLists must then fill the
 * combos before showEntry can select anything in them, and readInto collects the values again.
 * Showing an entry does not adjust which dependent fields are visible, nor the photo:
 * VisiblePFSETDate, updateBankFields and LoadPhoto do that and read the state the page holds by
 * then. The photo is not part of the entry. It is a file found by company code and employee id,
 * and attaching or removing it changes the disk at once.
 */
#include "employee/forms/empdetailspage.h"
#include "employee/attachments.h"
#include "employee/employeeformmodel.h"
#include "employee/forms/linetabeditor.h"

#include "foundation/common/messages.h"
#include "masters/forms/masterkeys.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

using namespace employee;

namespace {

// Date fields are line edits like the others, so dates pass through the entry as text and go
// through parseDate only where a real date matters.
QLineEdit* dateBox(QWidget* parent, const char* name)
{
    return makeValueBox(parent, {name, true});
}

} // namespace

// Creates every widget with the page or the photo group as parent, so Qt deletes them with the
// page. The fields have to exist before the rows table below, which copies their pointers. No
// record is loaded here, and the combos stay empty until fillLists.
EmployeeDetailsPage::EmployeeDetailsPage(const EmployeePageHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The object name repeats the member name, so a box can be found by it. The length limit holds
    // for setText as well as for typing, so showEntry cannot put more characters into a box than
    // its limit.
    auto text = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    MFATHER = text("MFATHER", 100);
    MPHONE = text("MPHONE", 200);
    MADDRESS = text("MADDRESS", 200);
    MADDRESSP = text("MADDRESSP", 255);
    MPIN_NO = text("MPIN_NO", 7);
    MPAN_NO = text("MPAN_NO", 10);
    MLOCATION = text("MLOCATION", 255);
    MCITY = text("MCITY", 255);
    MCITY_TYPE = combo("MCITY_TYPE");
    MDOJ = dateBox(this, "MDOJ");
    MDOB = dateBox(this, "MDOB");
    MPYMT_MODE = combo("MPYMT_MODE");
    MBANK_NAME = text("MBANK_NAME", 255);
    MBANK_AC_NO = text("MBANK_AC_NO", 50);
    MDEPT = text("MDEPT", 255);
    MDESIG = text("MDESIG", 255);
    MGRADE = text("MGRADE", 255);
    MPF_NO = text("MPF_NO", 50);
    MPF_DATE = dateBox(this, "MPF_DATE");
    MGENDER = combo("MGENDER");
    MESI_NO = text("MESI_NO", 50);
    MESI_DATE = dateBox(this, "MESI_DATE");
    MMARITAL_STATUS = combo("MMARITAL_STATUS");
    MSHIFT_ID = text("MSHIFT_ID", 255);
    MEMAIL = text("MEMAIL", 100);
    MNO_CHILD = text("MNO_CHILD", 3);
    MUDF1 = text("MUDF1", 255);
    MCC_ID = text("MCC_ID", 255);
    MDOR = dateBox(this, "MDOR");
    MFPF_NO = text("MFPF_NO", 255);
    MOLD_PF_NO = text("MOLD_PF_NO", 255);
    MDOH = dateBox(this, "MDOH");
    MBLOOD_GROUP = text("MBLOOD_GROUP", 255);
    MUAN_NO = text("MUAN_NO", 255);
    MREASON_FOR_LEAVING = text("MREASON_FOR_LEAVING", 50);
    MEDUCATION = text("MEDUCATION", 255);
    MPF_START_DATE = dateBox(this, "MPF_START_DATE");
    MEXPERIENCE = text("MEXPERIENCE", 255);
    MHOD_EMP_ID = text("MHOD_EMP_ID", 255);
    MPF_SET_DATE = dateBox(this, "MPF_SET_DATE");
    MPRV_EMPLOYER = text("MPRV_EMPLOYER", 255);
    MHRD_EMP_ID = text("MHRD_EMP_ID", 255);
    MDOC = dateBox(this, "MDOC");
    MAADHAAR_NO = text("MAADHAAR_NO", 50);
    MIFSC_CODE = text("MIFSC_CODE", 50);
    MHOD_EMP_ID2 = text("MHOD_EMP_ID2", 255);

    // One caption and field pair of the grid. A wide cell takes two of a row's three slots;
    // required only adds the red asterisk and checks nothing.
    struct Cell {
        const char* caption;
        QWidget* field;
        bool required;
        bool wide;
    };
    // Each inner list is one grid row, and its position is the row number. Its slots, counting a
    // wide cell as two, must not exceed three, because column 6 belongs to the photo.
    const std::vector<std::vector<Cell>> rows = {
        {{"Father Name", MFATHER, false, false}, {"Phone No.", MPHONE, false, false}},
        {{"Local Address", MADDRESS, false, true}, {"Permanent Add.", MADDRESSP, false, false}},
        {{"PIN Code", MPIN_NO, false, false}, {"PAN No.", MPAN_NO, false, false}},
        {{"Location", MLOCATION, true, false}, {"City", MCITY, true, false}},
        {{"Metro/Non Metro", MCITY_TYPE, true, false}, {"Date of Joining", MDOJ, true, false},
         {"Date of Birth", MDOB, true, false}},
        {{"Payment Mode", MPYMT_MODE, true, false}, {"Bank Name", MBANK_NAME, false, false},
         {"Bank A/c No.", MBANK_AC_NO, false, false}},
        {{"Department", MDEPT, true, false}, {"Designation", MDESIG, true, false}, {"Grade", MGRADE, false, false}},
        {{"PF No.", MPF_NO, false, false}, {"PF Eligibility Date", MPF_DATE, false, false},
         {"Gender", MGENDER, true, false}},
        {{"ESIC No.", MESI_NO, false, false}, {"ESIC Admission Dt.", MESI_DATE, false, false},
         {"Marital Status", MMARITAL_STATUS, true, false}},
        {{"Shift No.", MSHIFT_ID, false, false}, {"E-Mail", MEMAIL, false, false},
         {"No. of Children", MNO_CHILD, false, false}},
        {{"Step", MUDF1, false, false}, {"Cost Center", MCC_ID, false, false},
         {"Last Working Day (Resigned)", MDOR, false, false}},
        {{"Family Pension Fund No.", MFPF_NO, false, false}, {"Old PF No.", MOLD_PF_NO, false, false},
         {"Resignation Confirmation Date", MDOH, false, false}},
        {{"Blood Group", MBLOOD_GROUP, false, false}, {"UAN No.", MUAN_NO, false, false},
         {"Reason for Leaving", MREASON_FOR_LEAVING, false, false}},
        {{"Education Detail", MEDUCATION, false, true}, {"PF Start Date", MPF_START_DATE, false, false}},
        {{"Experience", MEXPERIENCE, false, false}, {"HOD", MHOD_EMP_ID, false, false},
         {"PF Settle. Date", MPF_SET_DATE, false, false}},
        {{"Prv. Employer", MPRV_EMPLOYER, false, false}, {"HR Responsible Person", MHRD_EMP_ID, false, false},
         {"DOC", MDOC, false, false}},
        {{"Aadhaar No", MAADHAAR_NO, false, false}, {"IFSC Code", MIFSC_CODE, false, false},
         {"HOD (IInd)", MHOD_EMP_ID2, false, false}},
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        // A slot is a label column plus a field column. In the Local Address row the label is in
        // column 0 and the wide field spans columns 1 to 3; slot then becomes 2, so Permanent Add.
        // gets its label in column 4 and its box in column 5.
        int slot = 0;
        for (const Cell& c : rows[size_t(r)]) {
            QString caption = QLatin1String(c.caption);
            if (c.required)
                caption += QStringLiteral(" <span style='color:#c00000'>*</span>");
            auto* label = new QLabel(caption, this);
            label->setBuddy(c.field);
            grid->addWidget(label, r, slot * 2);
            grid->addWidget(c.field, r, slot * 2 + 1, 1, c.wide ? 3 : 1);
            // These three labels are kept because they are hidden and shown together with their
            // fields; the other labels need no later access.
            if (c.field == MPF_SET_DATE) {
                LPF_SET_DATE = label;
                label->setObjectName(QStringLiteral("LPF_SET_DATE"));
            } else if (c.field == MBANK_NAME) {
                LBANK_NAME = label;
                label->setObjectName(QStringLiteral("LBANK_NAME"));
            } else if (c.field == MBANK_AC_NO) {
                LAC_NO = label;
                label->setObjectName(QStringLiteral("LAC_NO"));
            }
            slot += c.wide ? 2 : 1;
        }
    }
    auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QLatin1String(caption), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    CPENSION_SCHEME = check("CPENSION_SCHEME", "Pension Fund Scheme Not Applicable");
    CTAXYN = check("CTAXYN", "North East Tax Exemption Under Section 10(26)");
    CMEMBER_TRUST = check("CMEMBER_TRUST", "Member of Trust");
    CCONTRACT = check("CCONTRACT", "On Contract");
    MFINANCEYN = check("MFINANCEYN", "Finance Officer");
    CEDLIYN = check("CEDLIYN", "Exempt EDLI");
    // The first free row under the table. With 17 rows, numbered 0 to 16, the check boxes take
    // rows 17 and 18 and the increment date row 19, so adding a table row moves them down by
    // itself.
    const int after = int(rows.size());
    grid->addWidget(CPENSION_SCHEME, after, 0, 1, 2);
    grid->addWidget(CTAXYN, after, 2, 1, 2);
    grid->addWidget(CMEMBER_TRUST, after, 4, 1, 2);
    grid->addWidget(CCONTRACT, after + 1, 0, 1, 2);
    grid->addWidget(MFINANCEYN, after + 1, 2, 1, 2);
    grid->addWidget(CEDLIYN, after + 1, 4, 1, 2);
    LINCR_DATE = new QLabel(this);
    LINCR_DATE->setObjectName(QStringLiteral("LINCR_DATE"));
    grid->addWidget(LINCR_DATE, after + 2, 4, 1, 3, Qt::AlignRight);

    FPICTURE = new QGroupBox(QStringLiteral("Photo"), this);
    FPICTURE->setObjectName(QStringLiteral("FPICTURE"));
    auto* pl = new QVBoxLayout(FPICTURE);
    imgphoto = new QLabel(FPICTURE);
    imgphoto->setObjectName(QStringLiteral("imgphoto"));
    imgphoto->setFixedSize(120, 140);
    imgphoto->setFrameShape(QFrame::Box);
    imgphoto->setAlignment(Qt::AlignCenter);
    CMDBROWSE = new QPushButton(QStringLiteral("Attach Photo"), FPICTURE);
    CMDBROWSE->setObjectName(QStringLiteral("CMDBROWSE"));
    pl->addWidget(imgphoto, 0, Qt::AlignHCenter);
    pl->addWidget(CMDBROWSE);
    // Column 6, beside the three slots, spanning the first eight rows.
    grid->addWidget(FPICTURE, 0, 6, 8, 1, Qt::AlignTop);
    // The photo is shown for an employee opened for editing only; its room is kept for a new
    // one too, so that the fields stand in the same places whichever way the form opened.
    QSizePolicy keepRoom = FPICTURE->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    FPICTURE->setSizePolicy(keepRoom);
    // LoadPhoto fills the image but does not show this group, so making it visible is a separate
    // step for whoever opens an employee for editing.
    FPICTURE->setVisible(false);
    // The field columns share the spare width; the label columns stay as wide as their captions
    // need.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    // The empty row below the increment date takes the spare height, which keeps the rows above
    // close together.
    grid->setRowStretch(after + 3, 1);

    // CMDBROWSE_Click throws when the photo file cannot be deleted, and Qt does not support
    // exceptions leaving a slot, so the click goes through the host's guarded call.
    connect(CMDBROWSE, &QPushButton::clicked, this, [this] { m_host.guarded("CMDBROWSE_Click", [this] { CMDBROWSE_Click(); }); });
    // The bank fields follow a mode the operator picks; loading or clearing the form leaves them as they are.
    connect(MPYMT_MODE, &QComboBox::activated, this, [this] { updateBankFields(); });
}

// Registers one callback for each box that names a master. The callbacks run later, when a lookup
// is asked for, and some hold this page's pointer, so the page has to live as long as they can be
// called.
void EmployeeDetailsPage::addLookups(MasterKeys& keys)
{
    auto lookup = [&keys](QLineEdit* box, const QString& field, const QString& table, const QString& list,
                         const QString& caption) {
        // The strings are captured by copy because the callback runs after addLookups has returned
        // and its arguments are gone.
        keys.addLookup(box, [field, table, list, caption](QLineEdit* b) {
            // ALLMST holds several lists told apart by TABLE_NAME, so a list name adds that
            // condition: City binds CITY, Dept. binds DEPT. Bank, Grade and Shift have tables of
            // their own, pass an empty list name and get no condition.
            SqlFragment condition;
            if (!list.isEmpty())
                condition = SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {list}};
            Func_Help(field, table, b->text(), condition, b, caption, 0);
        });
    };
    // The locations the user may work on, not every location: one he may not would be refused at Save.
    keys.addLookup(MLOCATION, [this](QLineEdit* b) {
        SqlFragment condition;
        const QList<int>& allotted = m_host.model.context().userLocations;
        // An empty allotment adds no condition, so the lookup is then not restricted; it also
        // avoids building an empty IN (). The list is read each time the lookup opens, not when it
        // is registered.
        if (!allotted.isEmpty()) {
            QStringList marks;
            // One placeholder goes with each bound id, in the same order. Ids 3 and 7 give " AND
            // ID IN (?,?)" with the parameters 3 and 7.
            for (int id : allotted) {
                marks << QStringLiteral("?");
                condition.params << id;
            }
            condition.sql = QStringLiteral(" AND ID IN (%1)").arg(marks.join(QLatin1Char(',')));
        }
        Func_Help(QStringLiteral("LOCATION"), QStringLiteral("LOCATION"), b->text(), condition, b, QStringLiteral("Location"), 0);
    });
    lookup(MCITY, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("CITY"), QStringLiteral("City"));
    lookup(MBANK_NAME, QStringLiteral("BANK_NAME"), QStringLiteral("BANK"), {}, QStringLiteral("Bank"));
    lookup(MDEPT, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("DEPT"), QStringLiteral("Dept."));
    lookup(MDESIG, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("DESIG"),
           QStringLiteral("Designation"));
    lookup(MGRADE, QStringLiteral("GRADE"), QStringLiteral("GRADE"), {}, QStringLiteral("Grade"));
    lookup(MCC_ID, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("COST_CENTER"),
           QStringLiteral("Cost Center"));
    lookup(MSHIFT_ID, QStringLiteral("SHIFT_NAME"), QStringLiteral("SHIFT"), {}, QStringLiteral("Shift"));
    for (QLineEdit* box : {MHOD_EMP_ID, MHOD_EMP_ID2}) {
        // hodShortList is asked when the lookup opens, so both HOD boxes follow the model's answer
        // at that moment.
        keys.addLookup(box, [this](QLineEdit* b) {
            // The client with a HOD list looks up its entries; the others look up employees.
            if (m_host.model.hodShortList())
                Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), b->text(),
                          SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("HOD")}}, b,
                          QStringLiteral("HOD"), 0);
            else
                Show_Employee_Help(b, b, b->text(), {});
        });
    }
    // The HR person comes from the employee lookup in either case; the HOD list does not apply
    // here.
    keys.addLookup(MHRD_EMP_ID, [](QLineEdit* b) { Show_Employee_Help(b, b, b->text(), {}); });
}

// Run this before showEntry, which can select only entries that are already in a combo. Running it
// again resets the choices and drops a payment mode that showEntry had added.
void EmployeeDetailsPage::fillLists()
{
    auto fill = [](QComboBox* c, const QStringList& items) {
        c->clear();
        c->addItems(items);
        // Adding items to an empty combo selects the first one, which would look like a choice
        // made by the operator; -1 leaves it blank.
        c->setCurrentIndex(-1);
    };
    fill(MCITY_TYPE, cityTypeItems());
    fill(MPYMT_MODE, paymentModeItems());
    fill(MGENDER, genderItems());
    fill(MMARITAL_STATUS, maritalStatusItems());
}

// Copies the widgets as they stand, without trimming or checking; dates stay text, and a combo
// with nothing chosen gives an empty string. Only this page's fields are written, so whatever else
// the entry holds is kept, including the increment date, which is only displayed here. A new field
// needs a line both here and in showEntry.
void EmployeeDetailsPage::readInto(employee::EmployeeEntry& e) const
{
    e.father = MFATHER->text();
    e.phone = MPHONE->text();
    e.address = MADDRESS->text();
    e.addressP = MADDRESSP->text();
    e.pin = MPIN_NO->text();
    e.pan = MPAN_NO->text();
    e.location = MLOCATION->text();
    e.city = MCITY->text();
    e.cityType = MCITY_TYPE->currentText();
    e.doj = MDOJ->text();
    e.dob = MDOB->text();
    e.pymtMode = MPYMT_MODE->currentText();
    e.bankName = MBANK_NAME->text();
    e.bankAcNo = MBANK_AC_NO->text();
    e.dept = MDEPT->text();
    e.desig = MDESIG->text();
    e.grade = MGRADE->text();
    e.pfNo = MPF_NO->text();
    e.pfDate = MPF_DATE->text();
    e.gender = MGENDER->currentText();
    e.esiNo = MESI_NO->text();
    e.esiDate = MESI_DATE->text();
    e.maritalStatus = MMARITAL_STATUS->currentText();
    e.shift = MSHIFT_ID->text();
    e.email = MEMAIL->text();
    e.noChild = MNO_CHILD->text();
    e.step = MUDF1->text();
    e.costCenter = MCC_ID->text();
    e.dor = MDOR->text();
    e.fpfNo = MFPF_NO->text();
    e.oldPfNo = MOLD_PF_NO->text();
    e.doh = MDOH->text();
    e.bloodGroup = MBLOOD_GROUP->text();
    e.uanNo = MUAN_NO->text();
    e.reasonForLeaving = MREASON_FOR_LEAVING->text();
    e.education = MEDUCATION->text();
    e.pfStartDate = MPF_START_DATE->text();
    e.experience = MEXPERIENCE->text();
    e.hod = MHOD_EMP_ID->text();
    e.pfSetDate = MPF_SET_DATE->text();
    e.prvEmployer = MPRV_EMPLOYER->text();
    e.hrd = MHRD_EMP_ID->text();
    e.doc = MDOC->text();
    e.aadhaar = MAADHAAR_NO->text();
    e.ifsc = MIFSC_CODE->text();
    e.hod2 = MHOD_EMP_ID2->text();
    e.pensionScheme = CPENSION_SCHEME->isChecked();
    e.taxYn = CTAXYN->isChecked();
    e.memberTrust = CMEMBER_TRUST->isChecked();
    e.contract = CCONTRACT->isChecked();
    e.financeYn = MFINANCEYN->isChecked();
    e.edliYn = CEDLIYN->isChecked();
}

// The counterpart of readInto. It sets the values but not the visibility of the bank and PF
// settlement fields, so VisiblePFSETDate and updateBankFields belong after it.
void EmployeeDetailsPage::showEntry(const employee::EmployeeEntry& e, bool adding)
{
    auto combo = [](QComboBox* c, const QString& text) {
        // findText matches the whole text and its case. An empty text normally gives -1, which
        // clears the choice; a non-empty text that is not in the list leaves the combo as it was.
        const int i = c->findText(text);
        if (i >= 0 || text.isEmpty())
            c->setCurrentIndex(i);
    };
    MFATHER->setText(e.father);
    MPHONE->setText(e.phone);
    MADDRESS->setText(e.address);
    MADDRESSP->setText(e.addressP);
    MPIN_NO->setText(e.pin);
    MPAN_NO->setText(e.pan);
    MLOCATION->setText(e.location);
    MCITY->setText(e.city);
    combo(MCITY_TYPE, e.cityType);
    MDOJ->setText(e.doj);
    MDOB->setText(e.dob);
    // A stored payment mode that is none of the list's entries is shown as it is.
    if (MPYMT_MODE->findText(e.pymtMode) < 0 && !e.pymtMode.isEmpty())
        MPYMT_MODE->addItem(e.pymtMode);
    // This finds any non-empty mode, since a missing one has just been added. The added entry
    // stays in the list until the next fillLists.
    combo(MPYMT_MODE, e.pymtMode);
    MBANK_NAME->setText(e.bankName);
    MBANK_AC_NO->setText(e.bankAcNo);
    MDEPT->setText(e.dept);
    MDESIG->setText(e.desig);
    MGRADE->setText(e.grade);
    MPF_NO->setText(e.pfNo);
    MPF_DATE->setText(e.pfDate);
    combo(MGENDER, e.gender);
    MESI_NO->setText(e.esiNo);
    MESI_DATE->setText(e.esiDate);
    // A blank marital status clears the combo only for a new employee; for an existing one the
    // current choice is left alone.
    if (!e.maritalStatus.isEmpty() || adding)
        combo(MMARITAL_STATUS, e.maritalStatus);
    MSHIFT_ID->setText(e.shift);
    MEMAIL->setText(e.email);
    MNO_CHILD->setText(e.noChild);
    MUDF1->setText(e.step);
    MCC_ID->setText(e.costCenter);
    MDOR->setText(e.dor);
    MFPF_NO->setText(e.fpfNo);
    MOLD_PF_NO->setText(e.oldPfNo);
    MDOH->setText(e.doh);
    MBLOOD_GROUP->setText(e.bloodGroup);
    MUAN_NO->setText(e.uanNo);
    MREASON_FOR_LEAVING->setText(e.reasonForLeaving);
    // A reason can be entered once there is a valid last working day, and a stored reason stays
    // editable without one. With both blank the box is disabled.
    MREASON_FOR_LEAVING->setEnabled(parseDate(e.dor).isValid() || e.reasonForLeaving.size());
    MEDUCATION->setText(e.education);
    MPF_START_DATE->setText(e.pfStartDate);
    MEXPERIENCE->setText(e.experience);
    MHOD_EMP_ID->setText(e.hod);
    MPF_SET_DATE->setText(e.pfSetDate);
    MPRV_EMPLOYER->setText(e.prvEmployer);
    MHRD_EMP_ID->setText(e.hrd);
    MDOC->setText(e.doc);
    MAADHAAR_NO->setText(e.aadhaar);
    MIFSC_CODE->setText(e.ifsc);
    MHOD_EMP_ID2->setText(e.hod2);
    CPENSION_SCHEME->setChecked(e.pensionScheme);
    CTAXYN->setChecked(e.taxYn);
    CMEMBER_TRUST->setChecked(e.memberTrust);
    CCONTRACT->setChecked(e.contract);
    MFINANCEYN->setChecked(e.financeYn);
    CEDLIYN->setChecked(e.edliYn);
    // Without a valid date the label keeps its old text, so clearExtras has to run before another
    // employee is shown. The English locale keeps the month name the same whatever the machine's
    // language.
    if (e.incrDate.isValid())
        LINCR_DATE->setText(QStringLiteral("Last Increment Date : ")
                            + QLocale(QLocale::English).toString(e.incrDate, QStringLiteral("dd-MMM-yy")));
}

// Removes what showEntry and LoadPhoto may leave behind from the previous employee. The photo
// button's caption is not touched here; LoadPhoto sets it.
void EmployeeDetailsPage::clearExtras()
{
    LINCR_DATE->clear();
    imgphoto->clear();
}

// Shows the PF settlement date only while the last working day box holds a valid date. Call it
// after both boxes are filled, because it reads one and may clear the other.
void EmployeeDetailsPage::VisiblePFSETDate()
{
    const bool shown = parseDate(MDOR->text()).isValid();
    // Cleared as well as hidden; otherwise readInto would still pass on a date the operator can no
    // longer see.
    if (!shown)
        MPF_SET_DATE->clear();
    MPF_SET_DATE->setVisible(shown);
    if (LPF_SET_DATE)
        LPF_SET_DATE->setVisible(shown);
}

// Shows the bank name and account number only for the three transfer modes. The comparison ignores
// case, so "Neft" counts as NEFT, while a blank mode hides the fields. Unlike the PF settlement
// date, the hidden values are kept: they return when the mode is switched back, and readInto still
// reads them. Setting the mode from code does not trigger this, so it must be called after
// loading.
void EmployeeDetailsPage::updateBankFields()
{
    const QString mode = MPYMT_MODE->currentText().toUpper();
    const bool bank = mode == QLatin1String("NEFT") || mode == QLatin1String("BANK TRANSFER")
        || mode == QLatin1String("TRANSFER");
    // The casts give the list a single element type, as labels and line edits cannot be mixed in
    // it.
    for (QWidget* w : {static_cast<QWidget*>(LBANK_NAME), static_cast<QWidget*>(LAC_NO),
                       static_cast<QWidget*>(MBANK_NAME), static_cast<QWidget*>(MBANK_AC_NO)})
        if (w)
            w->setVisible(bank);
}

// Whether an employee has a photo is decided by the file alone. The caption set here is also the
// state that CMDBROWSE_Click reads to choose between attaching and removing.
void EmployeeDetailsPage::LoadPhoto()
{
    const QString path = attachmentPath(m_host.companyCode, m_host.model.empId(), Attachment::Photo);
    // Id 0 is an employee not yet saved, who has no photo whatever the path says.
    if (m_host.model.empId() != 0 && QFileInfo(path).isFile()) {
        // A picture that cannot be read (a damaged file) leaves the image and the caption as they were.
        QPixmap p(path);
        if (p.isNull())
            return;
        // Scaled to fit inside the 120 by 140 label without distortion: a 600 by 800 picture
        // becomes 105 by 140. The label's size is fixed, so it can be used even while the group is
        // hidden.
        imgphoto->setPixmap(p.scaled(imgphoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        CMDBROWSE->setText(QStringLiteral("Remove Photo"));
    } else {
        imgphoto->clear();
        CMDBROWSE->setText(QStringLiteral("Attach Photo"));
    }
}

// One button does both jobs. Removing asks first and deletes the file; attaching copies the chosen
// file to the employee's photo path.
void EmployeeDetailsPage::CMDBROWSE_Click()
{
    // The photo path is built from the employee id, so there is nowhere to put a photo before the
    // first save.
    if (m_host.model.empId() == 0) {
        Messages::info(QStringLiteral("Please Save Employee First Then Try To Attach Photo"));
        return;
    }
    const QString photo = attachmentPath(m_host.companyCode, m_host.model.empId(), Attachment::Photo);
    // This text must stay identical to the caption LoadPhoto sets, or the button would go on to
    // attach instead of removing.
    if (CMDBROWSE->text() == QLatin1String("Remove Photo")) {
        if (!Messages::question(QStringLiteral("Do you really want to remove the photograph...")))
            return;
        QFile file(photo);
        // A file that has already gone counts as removed. If deleting fails, the exception leaves
        // the image and the caption as they were.
        if (QFileInfo(photo).isFile() && !file.remove())
            throw std::runtime_error(file.errorString().toStdString());
        // With the file gone, this clears the image and turns the button back to Attach Photo.
        LoadPhoto();
        return;
    }
    // An empty result means no file was chosen, and nothing changes.
    const QString chosen = m_host.services.chooseOpenFile(this, QString(), QStringLiteral("*.jpg"));
    if (chosen.isEmpty())
        return;
    // The pattern only guides the choice, so the extension of the returned name is tested as well.
    if (!extensionAccepted(Attachment::Photo, chosen)) {
        Messages::info(QStringLiteral("File Extension Should Be jpg...."));
        return;
    }
    // A file can exist although the button says Attach Photo: LoadPhoto keeps the caption when a
    // picture cannot be read, and a file may have appeared since it last ran.
    if (QFileInfo(photo).isFile()
        && !Messages::question(QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It")))
        return;
    // The folders have to exist before the copy is made.
    makeAttachmentFolders(m_host.companyCode);
    // Failure comes back as text, with empty meaning success, so it is shown here rather than
    // thrown.
    const QString failure = copyAttachment(chosen, photo);
    if (!failure.isEmpty())
        Messages::info(QStringLiteral("The photograph could not be attached: ") + failure);
    // Runs after a failed copy too, so the page shows what is now on the disk.
    LoadPhoto();
}

} // namespace zorv

#include "moc_empdetailspage.cpp"
