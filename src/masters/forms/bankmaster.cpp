/*
 * Provides the list and edit screens of the BANK table, which are described by two specs and run
 * by their base classes. bankSpec ties the columns to the edit boxes, and bankListSpec gives the
 * query, the grid columns and the search. Two things are added to the base behaviour: a save also
 * carries BANK_NAMEP, worked out from the name box, and the list can import banks by passing a
 * workbook's first sheet to Import_Banks.
 */
#include "masters/forms/bankmaster.h"
#include "foundation/common/commonfunctions.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "masters/bankimport.h"
#include "masters/textparam.h"
#include "platform/workbook/workbookreader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zorv {

namespace {

// Each field line pairs a BANK column with the object name and the caption of its box. The order
// of the lines is the Tab order, so the place of a new line decides when the user reaches its box.
EditFormSpec bankSpec()
{
    EditFormSpec s;
    s.table = QStringLiteral("BANK");
    s.keyBox = QStringLiteral("MBANK_ID");
    s.heading = QStringLiteral("Bank");
    s.fields = {
        {QStringLiteral("BANK_NAME"), QStringLiteral("MBANK_NAME"), QStringLiteral("Bank Name"), true},
        {QStringLiteral("ADDRESS"), QStringLiteral("MADDRESS"), QStringLiteral("Address")},
        {QStringLiteral("ACC_NO"), QStringLiteral("MACC_NO"), QStringLiteral("Account No.")},
        {QStringLiteral("BRANCH"), QStringLiteral("MBRANCH"), QStringLiteral("Bank Branch Code")},
        {QStringLiteral("PIN_NO"), QStringLiteral("MPIN_NO"), QStringLiteral("PIN Code")},
        {QStringLiteral("BSR"), QStringLiteral("MBSR"), QStringLiteral("BSR Code"), true},
        {QStringLiteral("PHONE"), QStringLiteral("MPHONE"), QStringLiteral("Phone No.")},
        {QStringLiteral("FAX"), QStringLiteral("MFAX"), QStringLiteral("Fax")},
        {QStringLiteral("SWIFT_CODE"), QStringLiteral("MSWIFT_CODE"), QStringLiteral("Swift Code")},
        {QStringLiteral("MICR_CODE"), QStringLiteral("MMICR_CODE"), QStringLiteral("MICR Code")},
        {QStringLiteral("IFSC_CODE"), QStringLiteral("MIFSC_CODE"), QStringLiteral("IFSC Code")},
    };
    s.nameCaption = QStringLiteral("Bank Name");
    s.duplicateText = QStringLiteral("Duplicate Bank Name...");
    return s;
}

// The grid columns stand in the order of the SELECT, so a column added to one belongs at the same
// place in the other. ID has width 0: it is there for the code, not for the user.
ListFormSpec bankListSpec()
{
    ListFormSpec s;
    s.listSql = QStringLiteral("SELECT ID,BANK_NAME,ADDRESS,BSR,PHONE FROM BANK ORDER BY BANK_NAME");
    s.columns = {{QStringLiteral("ID"), 0},
                 {QStringLiteral("Bank Name"), 36},
                 {QStringLiteral("Address"), 20},
                 {QStringLiteral("BSR"), 20},
                 {QStringLiteral("Phone"), 20}};
    s.locateColumn = 2;
    s.usage.uses = masterReferences(QStringLiteral("BANK"));
    s.table = QStringLiteral("BANK");
    s.findField = QStringLiteral("BANK_NAME");
    s.findTable = QStringLiteral("BANK");
    s.findCaption = QStringLiteral("Find Bank...");
    s.editForm = QStringLiteral("BANKF");
    return s;
}

} // namespace

BANKF::BANKF(QWidget* parent)
    : Master_Edit_Form(QStringLiteral("BANKF"), bankSpec(), parent)
{
}

std::vector<std::pair<QString, QVariant>> BANKF::Commit_Record() const
{
    auto values = Master_Edit_Form::Commit_Record();
    // Inserting at begin() + 1 relies on the base class returning at least one value; on an empty
    // vector that position would be undefined behaviour. The print form is worked out anew from
    // the name box at each save, so it follows a changed name.
    values.insert(values.begin() + 1,
                  {QStringLiteral("BANK_NAMEP"), textParam(CommonFunctions::Name_Print_Form(nameBox()->text()))});
    return values;
}

BANK1F::BANK1F(QWidget* parent)
    : List_Edit_Form_Pair(QStringLiteral("BANK1F"), bankListSpec(), parent)
{
    cmdImport_Location = new QPushButton(QStringLiteral("&Imp[ort Location"), buttonFrame());
    cmdImport_Location->setObjectName(QStringLiteral("cmdImport_Location"));
    if (auto* row = qobject_cast<QHBoxLayout*>(buttonFrame()->layout()))
        row->insertWidget(2, cmdImport_Location);   // after the stretch and New
    connect(cmdImport_Location, &QPushButton::clicked, this, [this] { cmdImport_Location_Click(); });
}

void BANK1F::cmdImport_Location_Click()
{
    // Restores the cursor on every way out, be it normal(), an early return or an exception. Qt
    // stacks override cursors, so each set needs exactly one restore; the flag makes a second
    // busy() add nothing and the destructor do nothing after normal().
    struct Pointer {
        bool set = false;
        void busy()
        {
            if (!set)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            set = true;
        }
        void normal()
        {
            if (set)
                QApplication::restoreOverrideCursor();
            set = false;
        }
        ~Pointer()
        {
            if (set)
                QApplication::restoreOverrideCursor();
        }
    } pointer;
    try {
        // The dialog as it stands: no title, filter or folder of the import's own.
        const QString file = services().chooseOpenFile(this, QString(), QString());
        if (file.isEmpty())
            return;
        if (!isBankWorkbookName(file)) {
            Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
            return;
        }
        pointer.busy();
        // The workbook is opened before the question, so an exception while opening it leads to
        // the error box without the user being asked first.
        const workbook::Workbook book = workbook::Workbook::open(file);
        setLookupsActive(false);
        if (!Messages::question(QStringLiteral("Are You Sure To Bank..."), QString(), true))
            return;
        // Only the first sheet is imported; front() may not be called on an empty list of sheets.
        if (!book.sheets().empty())
            Import_Banks(session().companyDb(), book.sheets().front());
        pointer.normal();   // the pointer is back to normal before the closing box
        Messages::info(QStringLiteral("Successfully Imported..."));
    } catch (const std::exception& e) {
        Messages::error(e, formName(), QStringLiteral("cmdImport_Location_Click"));
    }
}

} // namespace zorv

#include "moc_bankmaster.cpp"
