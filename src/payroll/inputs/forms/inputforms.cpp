#include "payroll/inputs/forms/inputforms.h"
#include "payroll/inputs/workbookimports.h"
#include "payroll/inputs/forms/inputformsupport.h"
#include "ui/formregistry.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "masters/forms/masterrights.h"
#include "core/payrollcontextbuilder.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/attf.h"
#include "payroll/inputs/punchimport.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace zorv {

using inputforms::makeButton;

namespace {

// Closes a dialog when the form inside it closes itself.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            if (auto* w = qobject_cast<QWidget*>(watched); w && m_dialog->isVisible() && !w->isVisibleTo(m_dialog))
                m_dialog->accept();
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
};

bool guarded(const char* procedure, const std::function<bool()>& body)
{
    try {
        return body();
    } catch (const workbook::WorkbookError& e) {
        Messages::info(e.text());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("ATT1F"), QString::fromLatin1(procedure));
    }
    return false;
}

const char* procedureOf(payroll::inputs::ImportKind kind)
{
    using K = payroll::inputs::ImportKind;
    switch (kind) {
    case K::ArrearDays:
        return "cmdImport_ARREAR_DAYS_Click";
    case K::LwpDays:
        return "cmdImport_LWP_DAYS_Click";
    case K::HoldStopRemark:
        return "cmdHoldRemark_Click";
    case K::SalaryRegister:
        return "CMDIMPORTFROMEXCEL_Click";
    }
    return "";
}

} // namespace

void registerInputForms()
{
    payroll::inputs::registerSalaryTemplate();
    registerForm<ATTF>(QStringLiteral("ATTF"));
    registerForm<ATTCF>(QStringLiteral("ATTCF"));
}

bool Open_Month_Editor(QWidget* parent, qint64 employeeId, bool settlement, bool locked, UiServices* services)
{
    QDialog dialog(parent);
    auto* editor = new ATTF(&dialog);
    dialog.setWindowTitle(editor->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(editor);
    editor->setSettlementMode(settlement);
    editor->setLocked(locked);
    editor->MEMP_ID->setText(QString::number(employeeId));
    editor->Validate_Event_of_Emp_name();
    editor->Form_Load_Event();
    dialog.resize(editor->size());
    // The editor's own Close ends the dialog.
    CloseWatcher watcher(&dialog);
    editor->installEventFilter(&watcher);
    (services ? *services : UiServices::current()).runModal(dialog);
    return editor->hasSaved();
}

QString inputsRightsItem(bool settlement)
{
    return settlement ? QStringLiteral("MNUProcessForfullandfinalsettlement") : QStringLiteral("mnuProcessSalary");
}

bool Import_Month_Workbook(payroll::inputs::ImportKind kind, QLabel* progress)
{
    // The progress label is hidden whichever way the import ends.
    struct HideAtEnd {
        QLabel* label = nullptr;
        ~HideAtEnd()
        {
            if (label)
                label->hide();
        }
    } hideAtEnd;
    return guarded(procedureOf(kind), [&] {
        if (!mayWrite(inputsRightsItem(), security::Right::Edit))
            return false;
        const QString caption = payroll::inputs::importCaption(kind);
        UiServices& services = UiServices::current();
        // The arrear days take a .xls workbook picked from an open dialog with neither title nor
        // filter.
        const bool arrear = kind == payroll::inputs::ImportKind::ArrearDays;
        const QString file = arrear ? services.chooseOpenFile(nullptr, QString(), QString())
                                    : services.chooseOpenFile(nullptr, caption, QStringLiteral("Workbooks (*.xlsx *.xls);;All files (*)"));
        if (file.isEmpty())
            return false;
        if (arrear && !file.toUpper().endsWith(QLatin1String(".XLS"))) {
            Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
            return false;
        }
        if (!arrear && !file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) && !file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
            Messages::info(QStringLiteral("File Should Contains .XLS or .XLSX Extension...."));
            return false;
        }
        // The workbook is opened before the question: one that cannot be read asks nothing.
        const workbook::Workbook book = workbook::Workbook::open(file);
        if (!Messages::question(QStringLiteral("Are You Sure To ") + caption + QStringLiteral("..."), QString(), true))
            return false;
        payroll::inputs::WrittenName written;
        if (arrear && progress) {
            hideAtEnd.label = progress;
            progress->clear();
            progress->show();
            // Repainted at once: no other event is taken while the rows are written.
            written = [progress](const QString& name) {
                progress->setText(name);
                progress->repaint();
            };
        }
        payroll::inputs::ImportResult r;
        {
            BusyPointer busy;
            r = payroll::inputs::importSheet(services.session()->payroll, kind,
                                             book.sheets().empty() ? workbook::Sheet() : book.sheets().front(), written);
        }
        Messages::info(payroll::inputs::importMessage(r));
        return r.status == payroll::inputs::ImportResult::Status::Imported;
    });
}

bool Import_punch_data_Old()
{
    return guarded("Import_punch_data_Old", [] {
        if (!mayWrite(inputsRightsItem(), security::Right::Edit))
            return false;
        using S = payroll::inputs::PunchImportResult::Status;
        const payroll::PayrollContext ctx = UiServices::current().session()->payroll;
        payroll::inputs::PunchImportResult r;
        {
            BusyPointer busy;
            r = payroll::inputs::importPunchData(ctx, false);
        }
        if (r.status == S::NeedsOverwrite) {
            if (!Messages::question(payroll::inputs::punchImportMessage(r)))
                return false;
            BusyPointer busy;
            r = payroll::inputs::importPunchData(ctx, true);
        }
        for (const QString& card : payroll::inputs::unknownCardMessages(r))
            Messages::info(card);
        // What the recompute of the month refused is told, never passed over in silence.
        if (!r.notes.isEmpty())
            Messages::warning(r.notes.join(QLatin1Char('\n')));
        Messages::info(payroll::inputs::punchImportMessage(r));
        return r.status == S::Imported;
    });
}

} // namespace zorv
