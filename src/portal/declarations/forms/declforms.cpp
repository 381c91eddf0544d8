/*
 * Shows the employees' portal declarations in a list window and, for one employee, in a dialog
 * built section by section. DECLF opens a portal connection in Form_Load_Event and sets m_loaded
 * at its end; until then finding, opening, exporting and refreshing do nothing. Edit_Item hands
 * the chosen row's id and the same connection to DECLDETF, whose PopulateData reads the
 * declaration and spreads it over the widgets by column name. Those names tie the boxes to the
 * reading code, so a value without a box of its name is not shown. Errors in the button handlers
 * end in a message, while Form_Load_Event lets them pass to its caller.
 */
#include "portal/declarations/forms/declforms.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "ui/formguard.h"
#include "foundation/portaldb/portalconnection.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

using namespace tax::savings;

namespace {

// The user's rights are kept per menu item: under this one the list and the detail ask for the
// View right and the export asks for the Print right.
const char* const kMenuItem = "ViewDeclarationDatam";

QPushButton* declButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // font() gives no way to change the label's font in place, so a copy is made bold and set
    // back.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// DECLDETF is not registered, because it needs a context and an open portal connection;
// DECLF::Edit_Item creates it directly.
void registerPortalDeclarationForms()
{
    registerForm<DECLF>(QStringLiteral("DECLF"));
}

// ---- DECLDETF

DECLDETF::DECLDETF(const payroll::PayrollContext& ctx, const db::Database& portal, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_portal(portal), m_rules(SavingsRules::load())
{
    // The savings rules were loaded once in the initializer list, so PopulateData can be called
    // again for another employee without loading them anew.
    setObjectName(QStringLiteral("DECLDETF"));
    setWindowTitle(QStringLiteral("Declaration"));
    // Makes a section box and files it under a key, by which PopulateData can retitle it. A group
    // box takes a single & as the mark of a shortcut key, so each one is doubled: "Loan &
    // Interest" is passed on as "Loan && Interest" and appears with one &.
    auto frame = [this](const QString& key, const QString& caption) {
        auto* g = new QGroupBox(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        m_frames.insert(key, g);
        return g;
    };
    // Makes a label without text, which PopulateData fills from the captions of the declaration.
    // The key has to be spelt as the reading code spells it, otherwise the label stays empty and
    // nothing reports it.
    auto caption = [this](const QString& key, QWidget* parent, bool bold = true) {
        auto* l = bold ? heading(QString(), parent) : new QLabel(parent);
        m_captions.insert(key, l);
        return l;
    };

    // 1. General information
    QGroupBox* general = frame(QStringLiteral("frame1"), QStringLiteral("1. General Information"));
    auto* g1 = new QHBoxLayout(general);
    // Each pair holds the visible label and the column whose value goes into the box beside it.
    const std::pair<const char*, const char*> generalBoxes[] = {
        {"Name", "EMP_NAME"}, {"Gender", "GENDER"}, {"Pan No.", "PAN_NO"}, {"Tax Regime", "TAX_REGIME"}};
    for (const auto& [label, column] : generalBoxes) {
        g1->addWidget(new QLabel(QString::fromUtf8(label), general));
        // addBox creates the box as a child of the dialog; adding it to the section's layout then
        // makes the section its parent, so it moves and hides with the section.
        g1->addWidget(addBox(QString::fromLatin1(column)));
    }

    // 2. House rent allowance: three landlords.
    QGroupBox* hra = frame(QStringLiteral("frame2"), QStringLiteral("2. House Rent Allowance (HRA)"));
    auto* g2 = new QGridLayout(hra);
    const char* rentHeadings[] = {"Name and add of Landlord", "Name of the city (please fill in capital)", "Rent P.M (Inc Furniture/Fixture)",
                                  "Period (In Months)", "Total Rent Paid/Payable ", "HRA(Y/N)"};
    // Runs parallel to rentHeadings: both are read with the same index c, so a column has to be
    // added to both and to the loop bound. With c = 2 and n = 1 the box is RENT_TOTAL1, in grid
    // row 1 under the third heading.
    const char* rentColumns[] = {"RENT_NAME", "RENT_CITY", "RENT_TOTAL", "RENT_MONTH", "RENT_AMT", "RENTYN"};
    for (int c = 0; c < 6; ++c) {
        g2->addWidget(heading(QString::fromUtf8(rentHeadings[c]), hra), 0, c);
        for (int n = 1; n <= 3; ++n)
            g2->addWidget(addBox(QString::fromLatin1(rentColumns[c]) + QString::number(n)), n, c);
    }

    // 3. Reimbursements
    QGroupBox* reimb = frame(QStringLiteral("frame3"), QStringLiteral("3. Details in the respect of Reimbursement."));
    auto* g3 = new QGridLayout(reimb);
    g3->addWidget(heading(QStringLiteral("Particulars"), reimb), 0, 0);
    g3->addWidget(caption(QStringLiteral("reimbursementHeading"), reimb), 0, 1);
    const std::pair<const char*, const char*> reimbLines[] = {{"Medical Reimbursement", "MEDICAL_AMT"}, {"Internet Usage ", "INTERNET_AMT"},
                                                              {"Books & Periodicals ", "BOOK_AMT"},     {"Driver Reimbursement", "DRIVER_AMT"},
                                                              {"Petrol Reimbursement", "PETROL_AMT"},   {"Others..", "OTH_AMT"}};
    // Row 0 holds the two headings.
    int row = 1;
    for (const auto& [label, column] : reimbLines) {
        g3->addWidget(new QLabel(QString::fromUtf8(label), reimb), row, 0);
        g3->addWidget(addBox(QString::fromLatin1(column)), row++, 1);
    }

    // 4. The house and its loans
    QGroupBox* house = frame(QStringLiteral("frame4"), QStringLiteral("4.Repayment of Loan & Interest of Purchase/Construction of New House"));
    auto* g4 = new QGridLayout(house);
    const std::pair<const char*, const char*> houseLines[] = {
        {"Name of the Owner/Co-owner: ", "HOUSE_OWNER"},
        {"Share in the Property (If the Property is Co-owned): ", "HOUSE_SHARE"},
        {"Location of House/Address: ", "HOUSE_ADDRESS"},
        {"Date of Completion of Construction/Purchase of House: ", "HOUSE_PURCH_DATE"},
        {"Amount of Principal/Loan: ", "HOUSE_AMT"},
        {"Date of disbursal of Loan: ", "HOUSE_LOAN_DATE"},
        {"To Whom Repaid", "HOUSE_WHOM"}};
    row = 0;
    for (const auto& [label, column] : houseLines) {
        g4->addWidget(new QLabel(QString::fromUtf8(label), house), row, 0);
        // The box spans three columns, the width that the principal, interest and total columns of
        // the loan table take up below.
        g4->addWidget(addBox(QString::fromLatin1(column)), row++, 1, 1, 3);
    }
    // The table heading is two rows deep. After the seven lines above, row is 7: the bank and
    // total headings cover rows 7 and 8, while "Amount Paid" stands in row 7 over "Principal" and
    // "Interest" in row 8. The three loans then fill rows 9 to 11.
    g4->addWidget(heading(QStringLiteral("(Name Of The Lending Bank/Company/Financial  Institution) "), house), row, 0, 2, 1);
    g4->addWidget(heading(QStringLiteral("Amount Paid (Rs.) "), house), row, 1, 1, 2);
    g4->addWidget(heading(QStringLiteral("Total Amt "), house), row, 3, 2, 1);
    g4->addWidget(heading(QStringLiteral("Principal"), house), row + 1, 1);
    g4->addWidget(heading(QStringLiteral("Interest"), house), row + 1, 2);
    row += 2;
    for (int n = 1; n <= 3; ++n, ++row) {
        // c moves through the four columns of one loan, while n is the suffix of the column names:
        // the second loan uses HOUSE_BANK2 to HOUSE_TOT_AMT2.
        int c = 0;
        for (const char* column : {"HOUSE_BANK", "HOUSE_PR_AMT", "HOUSE_INT_AMT", "HOUSE_TOT_AMT"})
            g4->addWidget(addBox(QString::fromLatin1(column) + QString::number(n)), row, c++);
    }

    // 5. Sections 80C and 80CCC
    QGroupBox* s80c = frame(QStringLiteral("frame5"), QString());
    auto* g5 = new QGridLayout(s80c);
    // The section has no title yet: both captions here and the title depend on the year and the
    // law and are set by PopulateData.
    g5->addWidget(caption(QStringLiteral("limit80C"), s80c), 0, 0, 1, 2);
    g5->addWidget(caption(QStringLiteral("year80C"), s80c), 0, 2, 1, 2);
    // Two lists of six lines stand side by side and are read with one index, so they must stay
    // equally long and match the loop bound.
    const std::pair<const char*, const char*> left80C[] = {
        {"LIC policy premium ", "LIC_AMT"},   {"Public Provident fund ", "PF_AMT"}, {"National savings Certificates/ National savings scheme ", "NSC_AMT"},
        {"Interest on NSC's ", "NSC_INT_AMT"}, {"Equity linked savings scheme ", "EQUITY_AMT"}, {"U L I P / Dhanraksha ", "ULIP_AMT"}};
    const std::pair<const char*, const char*> right80C[] = {
        {"Children Tution Fees ", "TUTION_AMT"}, {"Housing loan Repayment (only pricipal amount ) ", "REPAYMENT_AMT"}, {"VPF", "VPF_AMT"},
        {"Any other eligible investment ", "INVEST_AMT"}, {"Infrastructure Bonds ", "INFRA_AMT"}, {"other's", "OTH_80C_AMT"}};
    for (int i = 0; i < 6; ++i) {
        g5->addWidget(new QLabel(QString::fromUtf8(left80C[i].first), s80c), i + 1, 0);
        g5->addWidget(addBox(QString::fromLatin1(left80C[i].second)), i + 1, 1);
        g5->addWidget(new QLabel(QString::fromUtf8(right80C[i].first), s80c), i + 1, 2);
        g5->addWidget(addBox(QString::fromLatin1(right80C[i].second)), i + 1, 3);
    }
    // Extra width goes to the two columns of boxes; the label columns keep the width of their
    // texts.
    g5->setColumnStretch(1, 1);
    g5->setColumnStretch(3, 1);

    // 6. Sections 80D to 80U
    QGroupBox* s80d = frame(QStringLiteral("frame6"), QString());
    auto* g6 = new QGridLayout(s80d);
    // Plain rather than bold, because this caption is the label of an ordinary line; it comes
    // through caption() since it can carry the year's limit.
    g6->addWidget(caption(QStringLiteral("line80D"), s80d, false), 0, 0);
    g6->addWidget(addBox(QStringLiteral("MEDI_AMT")), 0, 1);
    const std::pair<const char*, const char*> lines80D[] = {
        {"Medical treatment of dependant with disability (U/s 80DD) ", "DISABLE_AMT"},
        {"Repayment of loan for higher education (U/s 80E)- Bank certificate required ", "EDU_LOAN_AMT"},
        {"Deduction in case of Employee with disability (U/s 80U)-medical certificate required ", "DED_80U"}};
    row = 1;
    for (const auto& [label, column] : lines80D) {
        g6->addWidget(new QLabel(QString::fromUtf8(label), s80d), row, 0);
        g6->addWidget(addBox(QString::fromLatin1(column)), row++, 1);
    }

    // 7. Leave travel
    QGroupBox* lta = frame(QStringLiteral("frame7"), QStringLiteral("7. Are You Claiming LTA Exemption"));
    auto* g7 = new QGridLayout(lta);
    g7->addWidget(heading(QStringLiteral(" 01.01.2003 onwards "), lta), 0, 0);
    g7->addWidget(heading(QStringLiteral("YES/NO"), lta), 0, 1);
    const char* blocks[] = {"1.1.03 to 31.12.2003 ", "1.1.04 to 31.12.2004 ", "1.1.05 to 31.12.2005 ", "1.1.06 to 31.12.2008 "};
    for (int n = 1; n <= 4; ++n) {
        g7->addWidget(new QLabel(QString::fromUtf8(blocks[n - 1]), lta), n, 0);
        // The boxes are numbered from 1 and the texts from 0, so YN1 belongs to blocks[0] and YN4
        // to blocks[3].
        g7->addWidget(addCombo(QStringLiteral("YN%1").arg(n)), n, 1);
    }

    // 8. New joinees and earlier employers
    QGroupBox* joinee = frame(QStringLiteral("frame8"), QStringLiteral("8. New Joinees (Joined After 01-04-2008)"));
    auto* g8 = new QGridLayout(joinee);
    g8->addWidget(new QLabel(QStringLiteral("Whether First Job after 01-04-2008 ( Yes or No ) "), joinee), 0, 0);
    g8->addWidget(addCombo(QStringLiteral("JOINYN")), 0, 1);
    g8->addWidget(heading(QStringLiteral("Employer1"), joinee), 1, 1);
    g8->addWidget(heading(QStringLiteral("Employer2"), joinee), 1, 2);
    const std::pair<const char*, const char*> employerLines[] = {
        {"Gross salary income (to specify medical reimbursements separately)", "MEDICAL"},
        {"Professional Tax deducted, if any ", "PTAX"},
        {"Provident Fund / Voluntary Provident Fund", "PF"},
        {"Tax deducted at Source ", "TDS"}};
    row = 2;
    for (const auto& [label, column] : employerLines) {
        g8->addWidget(new QLabel(QString::fromUtf8(label), joinee), row, 0);
        // The suffix is the employer: "TDS" gives TDS1 in the first column and TDS2 in the second.
        g8->addWidget(addBox(QString::fromLatin1(column) + QStringLiteral("1")), row, 1);
        g8->addWidget(addBox(QString::fromLatin1(column) + QStringLiteral("2")), row++, 2);
    }
    g8->addWidget(new QLabel(QStringLiteral(" Email id( for Verification)*"), joinee), row, 0);
    g8->addWidget(addBox(QStringLiteral("EMAIL")), row, 1, 1, 2);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LREGIME_NOTE"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Kept hidden until PopulateData finds something to say about the regime, so an empty view
    // shows no gap of coloured text.
    m_note->hide();

    Button1 = declButton(this, "Button1", QStringLiteral("&Close"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // The outer grid has three columns. The house section takes rows 4 and 5 of the first one, and
    // the leave travel and new joinee sections stand one above the other beside it.
    auto* grid = new QGridLayout(this);
    grid->addWidget(general, 0, 0, 1, 3);
    grid->addWidget(m_note, 1, 0, 1, 3);
    grid->addWidget(hra, 2, 0, 1, 3);
    grid->addWidget(reimb, 3, 0);
    grid->addWidget(s80c, 3, 1);
    grid->addWidget(s80d, 3, 2);
    grid->addWidget(house, 4, 0, 2, 1);
    grid->addWidget(lta, 4, 1, 1, 2);
    grid->addWidget(joinee, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 6, 0, 1, 3);
}

// Creates a box and files it under its column name, the key by which values reach it. The names
// must be unique within the dialog: a second box of the same name would take the first one's place
// in m_boxes, and the first would stay empty.
QLineEdit* DECLDETF::addBox(const QString& column)
{
    // The view saves nothing: what is typed into a box is gone when the view closes.
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("M") + column);
    e->setMinimumWidth(80);
    m_boxes.insert(column, e);
    return e;
}

QComboBox* DECLDETF::addCombo(const QString& column)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QStringLiteral("M") + column);
    // The list gets no entries, and setEditText has an effect on an editable combo only, so
    // without this the portal's answer could not be shown.
    c->setEditable(true);
    m_boxes.insert(column, c);
    return c;
}

QWidget* DECLDETF::box(const QString& column) const
{
    // An unknown column gives a null pointer, which the casts in boxText and setBoxText let
    // through: reading then yields an empty text and writing does nothing.
    return m_boxes.value(column);
}

QString DECLDETF::boxText(const QString& column) const
{
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

void DECLDETF::setBoxText(const QString& column, const QString& text)
{
    // Filed widgets are either line edits or combos; the cast that succeeds decides which setter
    // is used.
    QWidget* w = box(column);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

PortalDetailResult DECLDETF::PopulateData(int empId, bool mayView)
{
    const PortalDetailResult r = readPortalDeclaration(m_ctx, m_portal, m_rules, empId, mayView);
    // Returns before any widget is touched, so after a refusal the dialog still shows what it held
    // before, which is nothing in a new one.
    if (r.status != PortalDeclStatus::Done)
        return r;
    const PortalDeclarationDetail& d = r.detail;
    // These three come from the company's own employee record and are not among d.values, so they
    // are set by name.
    setBoxText(QStringLiteral("EMP_NAME"), d.empName);
    setBoxText(QStringLiteral("GENDER"), d.gender);
    setBoxText(QStringLiteral("PAN_NO"), d.pan);
    for (auto it = d.values.cbegin(); it != d.values.cend(); ++it)
        setBoxText(it.key(), it.value());
    // Labels and section titles share one map of captions, and the key alone does not tell which
    // is meant. Each key is therefore looked up in both tables; a miss gives a null pointer and is
    // skipped.
    for (auto it = d.captions.cbegin(); it != d.captions.cend(); ++it) {
        if (QLabel* l = m_captions.value(it.key()))
            l->setText(it.value());
        // The new title replaces the one set by frame(), so its & signs have to be doubled again.
        if (QGroupBox* g = m_frames.value(it.key()))
            g->setTitle(QString(it.value()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    m_note->setText(d.regimeNote);
    // Set on every call, so a note left by an earlier employee disappears when the next one has
    // none.
    m_note->setVisible(!d.regimeNote.isEmpty());
    return r;
}

// ---- DECLF

DECLF::DECLF()
    : MenuForm(QStringLiteral("DECLF"))
{
    QWidget* b = body();
    SSFLEXGRID1 = new QTableView(b);
    SSFLEXGRID1->setObjectName(QStringLiteral("SSFLEXGRID1"));
    SSFLEXGRID1->setModel(&m_model);
    SSFLEXGRID1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SSFLEXGRID1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSFLEXGRID1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The id column is hidden; name, code, father and designation share the list's width
    // 36 : 20 : 20 : 20.
    Share_Grid_Width(SSFLEXGRID1, {0, 36, 20, 20, 20});
    // The two hidden boxes carry the answer of the employee lookup: MFIND_TEXT the name and
    // MFIND_TEXT1 the id. They keep it after Find_Item, so locate() can return to that employee
    // after a reload.
    MFIND_TEXT = new QLineEdit(b);
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    MFIND_TEXT1 = new QLineEdit(b);
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MFIND_TEXT1->hide();

    auto* add = declButton(b, "Command1", QStringLiteral("&New"));
    auto* exportButton = declButton(b, "Command2", QStringLiteral("&Expot to Excel"));
    auto* close = declButton(b, "Command3", QStringLiteral("&Close"));
    auto* del = declButton(b, "Command4", QStringLiteral("&Delete"));
    auto* find = declButton(b, "Command5", QStringLiteral("&Find"));
    add->hide();
    del->hide();
    auto* frame = new QWidget(b);
    frame->setObjectName(QStringLiteral("vkFrame1"));
    auto* buttons = new QHBoxLayout(frame);
    buttons->addStretch();
    for (QPushButton* button : {add, exportButton, find, del, close})
        buttons->addWidget(button);
    auto* v = new QVBoxLayout(b);
    v->addWidget(SSFLEXGRID1, 1);
    v->addWidget(frame);
    connect(exportButton, &QPushButton::clicked, this, &DECLF::ExportinExcel);
    connect(find, &QPushButton::clicked, this, &DECLF::Find_Item);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
    // A double click on a row opens its declaration.
    connect(SSFLEXGRID1, &QTableView::doubleClicked, this, [this] { Edit_Item(); });
    // Enter in any control moves on to the next one, as Tab does: the list, the boxes and the
    // buttons alike (a button is not pressed by it).
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

bool DECLF::mayView() const
{
    // Asked afresh at each call and not stored, so a refresh or an opened row follows the rights
    // of the current session.
    return security::hasRight(session(), QLatin1String(kMenuItem), security::Right::View);
}

void DECLF::Form_Load_Event()
{
    // Cleared first, so that if a step below throws, the buttons find the form unloaded and do not
    // work on a connection or rows left from before.
    m_loaded = false;
    // Errors reach the menu handler, which shows them and leaves the list unshown.
    if (!mayView())
        throw std::runtime_error(security::rightRefusedText().toStdString());
    const payroll::PayrollContext& ctx = session().payroll;
    // The form keeps a connection of its own, which no other feature closes under it. The list
    // reads the rows stored under the portal company code as it stands: a blank code lists the
    // rows stored under a blank code (normally none), so a blank code does not stop the connection.
    portal::PortalSettings portalSettings = portal::PortalSettings::fromSettings(ctx.settings);
    // Just this local copy gets the space. The queries take their code from the context through
    // portalCompanyCode, which trims it, so they still look for the empty code.
    if (portalSettings.companyCode.isEmpty())
        portalSettings.companyCode = QStringLiteral(" ");
    m_portal = portal::openPortalDatabase(portalSettings, session().companyCode());
    // The right was checked at the top of this method, hence the plain true.
    m_model.load(ctx, m_portal, true);
    m_loaded = true;
    locate();
}

void DECLF::Refresh_All_Grid()
{
    if (!m_loaded)
        return;
    // Works on the connection already open. If the View right is gone by now, the model is emptied
    // instead of filled.
    m_model.load(session().payroll, m_portal, mayView());
    locate();
}

void DECLF::locate()
{
    // Looks for the employee found last by id, then by name, and falls back to the first row. If
    // id 42 was found but is no longer listed, rowOfId gives -1 and the name is tried next. An
    // empty list leaves row at -1 and nothing is selected.
    int row = MFIND_TEXT1->text().isEmpty() ? -1 : m_model.rowOfId(MFIND_TEXT1->text().toInt());
    if (row < 0)
        row = m_model.rowOfName(m_lastName);
    if (row < 0 && m_model.rowCount() > 0)
        row = 0;
    if (row >= 0) {
        SSFLEXGRID1->selectRow(row);
        // Scrolls by the name column, as the id column is hidden.
        SSFLEXGRID1->scrollTo(m_model.index(row, PortalDeclarationListModel::EmpName));
    }
}

void DECLF::Find_Item()
{
    try {
        if (!m_loaded)
            return;
        // The lookup offers the listed employees only, under the user's locations; the ids are bound.
        SqlFragment condition;
        // The list starts with one mark bound to 0, so that it is never empty: IN() without a
        // value is not valid SQL. Listed ids 7 and 9 give IN(?,?,?) with 0, 7 and 9.
        QStringList marks{QStringLiteral("?")};
        condition.params << 0;
        for (int id : m_model.ids()) {
            marks << QStringLiteral("?");
            condition.params << id;
        }
        condition.sql = QStringLiteral(" AND EMP.EMP_ID IN(%1) ").arg(marks.join(QLatin1Char(',')));
        // Comes after the id list is complete, because the values are bound by position and have
        // to follow the order of the marks in the text.
        session().userLocationFilter.appendTo(condition.sql, condition.params);
        Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), condition);
        m_lastName = MFIND_TEXT->text();
        locate();
    } catch (const std::exception& e) {
        Messages::info(failureText(e));
    }
}

void DECLF::Edit_Item()
{
    try {
        if (!m_loaded)
            return;
        // Without a current row the index gives -1, for which rowAt returns a null pointer; the id
        // then becomes 0.
        const auto* r = m_model.rowAt(SSFLEXGRID1->currentIndex().row());
        DECLDETF detail(session().payroll, m_portal, this);
        const PortalDetailResult result = detail.PopulateData(r ? r->id : 0, mayView());
        // The dialog is built and filled before it is decided whether to show it: Done opens it, a
        // missing right gives a message, and any other status depends on whether a row was chosen.
        switch (result.status) {
        case PortalDeclStatus::Done:
            services().runModal(detail);
            return;
        case PortalDeclStatus::NoRight:
            Messages::info(security::rightRefusedText());
            return;
        default:
            if (r)
                Messages::info(result.message);
            else
                services().runModal(detail);   // an empty list opens an empty view
            return;
        }
    } catch (const std::exception& e) {
        Messages::info(failureText(e));
    }
}

void DECLF::ExportinExcel()
{
    try {
        // The export asks for the Print right, so a user may see the list and still be refused
        // here.
        if (!m_loaded || !security::checkRight(QLatin1String(kMenuItem), security::Right::Print))
            return;
        const payroll::PayrollContext& ctx = session().payroll;
        const QString file = exportFileName(ctx.userName);
        PortalExportResult r;
        {
            // The block exists for the lifetime of this object: it is destroyed before a message
            // is shown or the finished file is opened. The result is declared outside so that it
            // outlives the block.
            BusyPointer busy;
            r = exportPortalDeclarations(ctx, m_portal, {file, true});
        }
        // A failure can carry several lines, one for each portal upgrade that did not succeed, or
        // the error of the workbook writer.
        if (r.status == PortalDeclStatus::Failed) {
            Messages::plain(r.message);
            return;
        }
        if (r.status != PortalDeclStatus::Done) {
            Messages::info(r.message);
            return;
        }
        services().openFile(file);
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

void DECLF::sessionChanged()
{
    if (!m_loaded)
        return;
    try {
        // Opens a new connection too, because the portal settings and the company code may differ
        // in the new session.
        Form_Load_Event();
    } catch (const std::exception& e) {
        // Passing false clears the rows without touching either database, so this cannot fail for
        // the reason the load just failed, and no rows of the previous session stay on screen.
        m_model.load(session().payroll, m_portal, false);
        Messages::info(failureText(e));
    }
}

bool DECLF::eventFilter(QObject* watched, QEvent* event)
{
    // The widget test comes first because the cast is valid for widgets alone.
    if (watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)) && isEnterPress(event)) {
        focusNextChild();
        // Returning true ends the handling here, so the button or the list never receives the key
        // press.
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_declforms.cpp"
