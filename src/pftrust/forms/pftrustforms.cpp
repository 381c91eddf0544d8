#include "ui/gridhelpers.h"
#include "pftrust/forms/pftrustforms.h"
#include "masters/forms/pagedmasterform.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"
#include "pftrust/forms/amounttext.h"
#include "pftrust/forms/trustlist.h"

#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"
#include "foundation/context/settingvalues.h"
#include "foundation/entry/entryvalues.h"
#include "pftrust/pftrustaccount.h"
#include "pftrust/pftrustdeletion.h"
#include "pftrust/pftrustinterest.h"
#include "pftrust/pftrustopenings.h"
#include "pftrust/pftrustrate.h"
#include "platform/workbook/showworkbook.h"
#include "security/backup.h"
#include "security/forms/currentrights.h"
#include "ui/entryboxes.h"
#include "ui/formguard.h"
#include "ui/masterhelpers.h"
#include "ui/formregistry.h"
#include "ui/uiservices.h"

#include <algorithm>
#include <iterator>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace zorv {

namespace trustlist {

QTableWidget* newGrid(QWidget* parent, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()), parent);
    g->setObjectName(QStringLiteral("datagrid1"));
    g->setHorizontalHeaderLabels(headings);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

void setCell(QTableWidget* g, int row, int col, const QString& text, const QVariant& key)
{
    auto* item = new QTableWidgetItem(text);
    if (key.isValid())
        item->setData(Qt::UserRole, key);
    g->setItem(row, col, item);
}

QHBoxLayout* pageControls(QWidget* parent, ListPages& pages, const char* nextName, const char* previousName,
                          const std::function<void(int)>& show)
{
    pages.MPAGE_NO = new QLineEdit(parent);
    pages.MPAGE_NO->setObjectName(QStringLiteral("MPAGE_NO"));
    pages.MPAGE_NO->setMaximumWidth(50);
    pages.previous = namedButton(parent, previousName, QStringLiteral("<"), false);
    pages.next = namedButton(parent, nextName, QStringLiteral(">"), false);
    QObject::connect(pages.next, &QPushButton::clicked, parent, [&pages, show] {
        if (pages.page + 1 <= pages.pageCount())
            show(pages.page + 1);
    });
    QObject::connect(pages.previous, &QPushButton::clicked, parent, [&pages, show] {
        if (pages.page - 1 >= 1)
            show(pages.page - 1);
    });
    QObject::connect(pages.MPAGE_NO, &QLineEdit::editingFinished, parent, [&pages, show] {
        bool ok = false;
        const int wanted = pages.MPAGE_NO->text().trimmed().toInt(&ok);
        show(ok ? wanted : pages.page);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(pages.previous);
    row->addWidget(pages.MPAGE_NO);
    row->addWidget(pages.next);
    return row;
}

std::optional<qint64> rowKey(const QTableWidget* grid, int row, int column)
{
    if (row < 0 || row >= grid->rowCount())
        return std::nullopt;
    const QTableWidgetItem* item = grid->item(row, column);
    if (!item || !item->data(Qt::UserRole).isValid())
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

QString refusedText(const QString& head, const QList<pftrust::RefusedRow>& refused)
{
    QString text = head;
    for (const pftrust::RefusedRow& r : refused)
        text += QStringLiteral("\nRow %1: %2").arg(r.row).arg(r.reason);
    return text;
}

} // namespace trustlist

using namespace trustlist;

namespace {

// The previous financial year's company, its short code typed and looked up among the
// companies; closed when none was typed. A code that names no company is told.
db::Database typedPreviousCompany(const Session& session)
{
    const std::optional<QString> typed =
        askText(QStringLiteral("Company Short Code"), QStringLiteral("Enter Company  Short Code of Previous Financial Year..."), QString());
    if (!typed || typed->trimmed().isEmpty())
        return {};
    const std::optional<QString> code = security::companyCodeOfTyped(session.mainDb, *typed);
    const db::CompanyLocation where = code ? security::companyLocationOfCode(session.mainDb, *code) : db::CompanyLocation{};
    if (!code || !db::Database::companyExists(where)) {
        Messages::info(QLatin1String(security::kNoCompanyOfShortCode));
        return {};
    }
    return db::Database::openCompany(where);
}

} // namespace

int ListPages::pageCount() const
{
    return paging::pageCount(rows);
}

void ListPages::turnTo(int wanted)
{
    page = paging::pageInRange(wanted, pageCount());
    MPAGE_NO->setText(page > 0 ? QString::number(page) : QString());
    next->setEnabled(page < pageCount());
    previous->setEnabled(page > 1);
}

void registerPfTrustForms()
{
    pftrust::registerOpeningsTemplate();
    registerForm<PFOPNF>(QStringLiteral("PFOPNF"));
    registerForm<INTF>(QStringLiteral("INTF"));
    registerForm<frmPF_TRUST_DELETE>(QStringLiteral("frmPF_TRUST_DELETE"));
}

// ---- PFOPNF ----

PFOPNF::PFOPNF()
    : MenuForm(QStringLiteral("PFOPNF"))
{
    grid = newGrid(body(), {QStringLiteral("ID"), QStringLiteral("Emp Name"), QStringLiteral("Emp. Code"), QStringLiteral("Employee Amt"),
                            QStringLiteral("Employer Amt"), QStringLiteral("Interest Amt"), QStringLiteral("Loan Amt")});
    grid->setColumnHidden(0, true);
    applyWidths();
    auto* add = namedButton(body(), "Command1", QStringLiteral("&New"));
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* del = namedButton(body(), "Command3", QStringLiteral("&Delete"));
    findButton = namedButton(body(), "cmdFind", QStringLiteral("&Find"));
    auto* close = namedButton(body(), "Command5", QStringLiteral("&Close"));
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    auto* listButtons = new QHBoxLayout;
    m_listButtons = {add, edit, del, findButton, close};
    for (QPushButton* b : m_listButtons)
        listButtons->addWidget(b);
    listButtons->addStretch();
    listButtons->addLayout(pageControls(body(), pages, "cmdNextPage", "cmdPreviousPage", [this](int p) { Show_Page(p); }));

    panel = new QGroupBox(body());
    panel->setObjectName(QStringLiteral("Frame1"));
    heading = new QLabel(panel);
    auto* form = new QFormLayout;
    auto box = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    MEMP_NAME = box("MEMP_NAME", "Employee Name");
    MDOC_DATE = makeDateBox(box("MDOC_DATE", "Date"), QStringLiteral("Date"));
    MEMP_PF = box("MEMP_PF", "Employee Contrib. Amt");
    MEMPL_PF = box("MEMPL_PF", "Employer Contrib. Amt");
    MINT_AMT = box("MINT_AMT", "Interest Amt");
    MLOAN_AMT = box("MLOAN_AMT", "Non Repayable Loan Amt");
    MTOT_AMT = box("MTOT_AMT", "Total Opening Amt");
    MTOT_AMT->setReadOnly(true);
    auto* ok = namedButton(panel, "Command6", QStringLiteral("&Ok"));
    another = namedButton(panel, "Command8", QStringLiteral("&Another"));
    auto* cancel = namedButton(panel, "Command7", QStringLiteral("&Cancel"));
    Command9 = namedButton(panel, "Command9", QStringLiteral("Import From Previous Year"));
    Command11 = namedButton(panel, "Command11", QStringLiteral("&Import From XLS"));
    auto* panelButtons = new QHBoxLayout;
    for (QPushButton* b : {ok, another, cancel, Command9, Command11})
        panelButtons->addWidget(b);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(heading);
    pv->addLayout(form);
    pv->addLayout(panelButtons);

    auto* v = new QVBoxLayout(body());
    v->addWidget(grid);
    v->addLayout(listButtons);
    v->addWidget(panel);
    panel->hide();

    connect(add, &QPushButton::clicked, this, &PFOPNF::New_Item);
    connect(edit, &QPushButton::clicked, this, &PFOPNF::Edit_Item);
    connect(del, &QPushButton::clicked, this, &PFOPNF::Delete_Item);
    connect(findButton, &QPushButton::clicked, this, &PFOPNF::Find_Item);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
    connect(ok, &QPushButton::clicked, this, [this] { Save_Record(false); });
    connect(another, &QPushButton::clicked, this, [this] { Save_Record(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { showPanel(false); });
    connect(Command9, &QPushButton::clicked, this, &PFOPNF::importPreviousYear);
    connect(Command11, &QPushButton::clicked, this, &PFOPNF::importWorkbook);
    for (QLineEdit* e : {MEMP_PF, MEMPL_PF, MINT_AMT, MLOAN_AMT})
        connect(e, &QLineEdit::editingFinished, this, &PFOPNF::Calculate_Total_Opening);
    // Typing a name opens the employee lookup with it, as F2 does.
    MEMP_NAME->installEventFilter(this);
    connect(MEMP_NAME, &QLineEdit::textEdited, this, [this] { Auto_Help(MEMP_NAME); });
    // Enter moves to the next field, from the list and the buttons too, and a typed apostrophe
    // becomes a back-quote.
    auto* keys = new MasterKeys(this);
    keys->backQuote = true;
    keys->enterOnLists = true;
    // The name box left with a name of no employee keeps the focus.
    new LeaveCheck(MEMP_NAME, [this] { return Check_Employee(); }, {cancel});
    // A date box left with something that is not a date (the empty mask passes) keeps the focus.
    new LeaveCheck(MDOC_DATE, [this] {
        if (CommonFunctions::Is_Valid_Date(MDOC_DATE->text()))
            return true;
        Messages::info(QStringLiteral("Date Should be in format [dd/mm/yyyy]"));
        return false;
    }, {cancel});
}

const char* PFOPNF::menuItem() const
{
    return MDOC_TYPE.compare(QLatin1String(pftrust::kTransfer), Qt::CaseInsensitive) == 0 ? pftrust::kMenuTransfer : pftrust::kMenuOpening;
}

void PFOPNF::Form_Load_Event()
{
    if (MDOC_TYPE.isEmpty())
        MDOC_TYPE = QLatin1String(pftrust::kOpen);
    const bool opening = MDOC_TYPE.compare(QLatin1String(pftrust::kOpen), Qt::CaseInsensitive) == 0;
    Command9->setVisible(opening);
    Command11->setVisible(opening);
    showPanel(false);
    Refresh_All_Grid();
}

void PFOPNF::Refresh_All_Grid()
{
    try {
        m_rows = pftrust::listOpenings(session().payroll, MDOC_TYPE);
        Show_Page(pages.page > 0 ? pages.page : 1);
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("PFOPNF"), QStringLiteral("Refresh_All_Grid"));
    }
}

void PFOPNF::Show_Page(int page)
{
    showPage(grid, pages, m_rows, page, [this](int i, int, const pftrust::OpeningRow& r) {
        setCell(grid, i, 0, QString::number(r.id), r.empId);
        setCell(grid, i, 1, r.empName, r.empId);
        setCell(grid, i, 2, r.empCode);
        setCell(grid, i, 3, pftrust::amountText(r.empPf));
        setCell(grid, i, 4, pftrust::amountText(r.emplPf));
        setCell(grid, i, 5, pftrust::amountText(r.intAmt));
        setCell(grid, i, 6, pftrust::amountText(r.loanAmt));
    });
}

void PFOPNF::Find_Item()
{
    QLineEdit id;
    MFIND_TEXT->clear();
    Show_Employee_Help(MFIND_TEXT, &id, QString(),
                       {QStringLiteral(" AND EMP_ID IN (SELECT EMP_ID FROM PFTRUST WHERE DOC_TYPE = ?) "), {MDOC_TYPE}});
    if (MFIND_TEXT->text().trimmed().isEmpty())
        return;
    locateName(m_rows, MFIND_TEXT->text().trimmed(), pages.page, grid, [this](int p) { Show_Page(p); });
}

void PFOPNF::applyWidths()
{
    // Percents of the list's visible width; the hidden id column has none.
    Share_Grid_Width(grid, {0, 24, 10, 10, 10, 10, 10});
}

bool PFOPNF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MEMP_NAME) {
        if (event->type() == QEvent::FocusIn)
            setLookupsActive(true);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            QLineEdit id;
            Show_Employee_Help(MEMP_NAME, &id, MEMP_NAME->text(), {});
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void PFOPNF::showPanel(bool show)
{
    // The list's buttons are off while the panel shows and come back as the user's rights left
    // them.
    if (show && panel->isHidden()) {
        m_buttonsOn.clear();
        for (QPushButton* b : m_listButtons)
            m_buttonsOn.push_back(b->isEnabled());
    }
    if (!show && !panel->isHidden() && m_buttonsOn.size() == m_listButtons.size()) {
        for (qsizetype i = 0; i < m_listButtons.size(); ++i)
            m_listButtons[i]->setEnabled(m_buttonsOn[i]);
    } else if (show) {
        for (QPushButton* b : m_listButtons)
            b->setEnabled(false);
    }
    panel->setVisible(show);
    grid->setEnabled(!show);
    if (!show && m_saved)
        Refresh_All_Grid();
    if (!show) {
        m_saved = false;
        grid->setFocus();
    }
}

void PFOPNF::Clear_Item()
{
    for (QLineEdit* e : {MEMP_PF, MEMPL_PF, MINT_AMT, MLOAN_AMT, MTOT_AMT})
        e->clear();
    const bool opening = MDOC_TYPE.compare(QLatin1String(pftrust::kOpen), Qt::CaseInsensitive) == 0;
    MDOC_DATE->setText(opening ? session().payroll.fyStart.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    MDOC_DATE->setEnabled(!opening);
}

void PFOPNF::New_Item()
{
    if (!security::checkRight(QLatin1String(menuItem()), security::Right::Add))
        return;
    MMODE = QStringLiteral("A");
    another->setEnabled(true);
    MEMP_NAME->clear();
    MEMP_NAME->setEnabled(true);
    heading->setText(QStringLiteral("Add New Record"));
    Clear_Item();
    showPanel(true);
    MEMP_NAME->setFocus();
}

void PFOPNF::Edit_Item()
{
    if (!security::checkRight(QLatin1String(menuItem()), security::Right::Edit))
        return;
    const int row = grid->currentRow();
    // An empty row names no member: no document either.
    const std::optional<pftrust::Document> d =
        rowKey(grid, row, 1) ? pftrust::memberDocument(session().payroll.db, MDOC_TYPE, grid->item(row, 1)->data(Qt::UserRole).toInt())
                             : std::nullopt;
    if (!d) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    MMODE = QStringLiteral("M");
    another->setEnabled(false);
    MEMP_NAME->setText(grid->item(row, 1)->text());
    MEMP_NAME->setEnabled(false);
    Populate_Item(*d);
    heading->setText(QStringLiteral("Modify Record"));
    showPanel(true);
    MEMP_PF->setFocus();
}

void PFOPNF::Populate_Item(const pftrust::Document& d)
{
    MDOC_DATE->setText(d.docDate.toString(QStringLiteral("dd/MM/yyyy")));
    MDOC_DATE->setEnabled(MDOC_TYPE.compare(QLatin1String(pftrust::kTransfer), Qt::CaseInsensitive) == 0);
    MEMP_PF->setText(QString::number(d.empPf, 'f', 2));
    MEMPL_PF->setText(QString::number(d.emplPf, 'f', 2));
    MINT_AMT->setText(QString::number(d.intAmt, 'f', 2));
    MLOAN_AMT->setText(QString::number(d.loanAmt, 'f', 2));
    Calculate_Total_Opening();
}

bool PFOPNF::Check_Employee()
{
    if (!MEMP_NAME->isEnabled())
        return true;
    // A blank name is no employee's either.
    const std::optional<int> emp = pftrust::panelEmployee(session().payroll, MEMP_NAME->text());
    if (!emp) {
        Messages::info(QStringLiteral("Invalid Employee..."));
        return false;
    }
    // A member who has his document of the type already gets it in the panel: saving edits it.
    if (const std::optional<pftrust::Document> d = pftrust::memberDocument(session().payroll.db, MDOC_TYPE, *emp))
        Populate_Item(*d);
    return true;
}

void PFOPNF::Calculate_Total_Opening()
{
    double v[4] = {};
    const QLineEdit* boxes[4] = {MEMP_PF, MEMPL_PF, MINT_AMT, MLOAN_AMT};
    for (int i = 0; i < 4; ++i)
        v[i] = pftrust::openingAmount(boxes[i]->text());
    MTOT_AMT->setText(QString::number(pftrust::totalOpening(v[0], v[1], v[2], v[3]), 'f', 2));
}

void PFOPNF::Save_Record(bool anotherEntry)
{
    try {
        const pftrust::SaveResult r = pftrust::saveOpening(session().payroll, MDOC_TYPE,
                                                           {MEMP_NAME->text(), MDOC_DATE->text(), MEMP_PF->text(), MEMPL_PF->text(),
                                                            MINT_AMT->text(), MLOAN_AMT->text()});
        if (r.status != pftrust::SaveStatus::Saved) {
            Messages::info(r.message);
            if (auto* box = findChild<QLineEdit*>(r.field))
                box->setFocus();
            return;
        }
        m_saved = true;
        if (anotherEntry) {
            const bool saved = m_saved;
            New_Item();
            m_saved = saved;
        } else {
            showPanel(false);
        }
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("PFOPNF"), QStringLiteral("Save_Record"));
    }
}

void PFOPNF::Delete_Item()
{
    const int row = grid->currentRow();
    if (!rowKey(grid, row, 1) || !security::checkRight(QLatin1String(menuItem()), security::Right::Delete))
        return;
    try {
        const int empId = grid->item(row, 1)->data(Qt::UserRole).toInt();
        // The row may have gone since the list was read.
        if (!pftrust::memberDocument(session().payroll.db, MDOC_TYPE, empId)) {
            Messages::info(QStringLiteral("Record Not found..."));
            return;
        }
        if (!Messages::question(QStringLiteral("Are You Sure to Delete...yes/no")))
            return;
        pftrust::deleteOpening(session().payroll, MDOC_TYPE, empId);
        Refresh_All_Grid();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("PFOPNF"), QStringLiteral("Delete_Item"));
    }
}

void PFOPNF::importWorkbook()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuOpening), security::Right::Add))
        return;
    // The one entry of the dialog is captioned "*.xls" and lists every file.
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import From XLS"), QStringLiteral("*.xls (*)"));
    if (file.isEmpty())
        return;
    if (!file.toUpper().endsWith(QLatin1String(".XLS"))) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    try {
        const pftrust::ImportResult r = [&] {
            const BusyPointer busy;
            return pftrust::importOpeningsWorkbook(session().payroll, file);
        }();
        // A refused workbook: nothing is stored, and the copy with each refused row marked in
        // column G is opened for the operator to correct and save.
        if (r.status == pftrust::ImportStatus::Refused && !r.markedFile.isEmpty())
            services().openFile(r.markedFile);
        else if (r.status == pftrust::ImportStatus::Refused)
            Messages::info(refusedText(r.message, r.refused).trimmed());
        else if (r.status == pftrust::ImportStatus::Done)
            Messages::info(QStringLiteral("Successfully Uploaded"));
        else if (r.status == pftrust::ImportStatus::Failed)
            Messages::plain(r.message);
        else
            Messages::info(r.message);
        m_saved = m_saved || r.written > 0;
        showPanel(false);
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

void PFOPNF::importPreviousYear()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuOpening), security::Right::Add))
        return;
    try {
        const db::Database previous = typedPreviousCompany(session());
        if (!previous.isOpen())
            return;
        const pftrust::ImportResult r = [&] {
            const BusyPointer busy;
            return pftrust::importOpeningsFromPreviousYear(session().payroll, previous);
        }();
        if (r.status == pftrust::ImportStatus::Done) {
            // Each member of the previous year that is no employee here is told in turn, as
            // the name box tells an unknown name.
            for (qsizetype i = 0; i < r.refused.size(); ++i)
                Messages::info(QStringLiteral("Invalid Employee..."));
            Messages::info(QStringLiteral("Successfully Import"));
        } else if (r.status == pftrust::ImportStatus::Failed) {
            Messages::plain(r.message);
        } else {
            Messages::info(r.message);
        }
        m_saved = true;
        showPanel(false);
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

} // namespace zorv

#include "moc_pftrustforms.cpp"
