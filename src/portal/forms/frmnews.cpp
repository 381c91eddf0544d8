#include "portal/forms/frmnews.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "portal/forms/portalloginforms.h"
#include "foundation/portaldb/portalconnection.h"
#include "security/userrights.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {

const char* const kMenuItem = "mnuNews";

} // namespace

frmNEWS::frmNEWS(QWidget* parent)
    : MenuForm(QStringLiteral("frmNEWS"), parent)
{
    QWidget* b = body();
    MHEADING_NAME = new QLineEdit(b);
    MHEADING_NAME->setObjectName(QStringLiteral("MHEADING_NAME"));
    MHEADING_NAME->setMaxLength(255);
    MDESCRIPTION = new QPlainTextEdit(b);
    MDESCRIPTION->setObjectName(QStringLiteral("MDESCRIPTION"));
    MDESCRIPTION->setTabChangesFocus(true);
    MSTART_DATE = newDateBox(b, QStringLiteral("MSTART_DATE"), QStringLiteral("Start Date"));
    MEXPIRY_DATE = newDateBox(b, QStringLiteral("MEXPIRY_DATE"), QStringLiteral("Expiry Date"));
    lstLocation = new QListWidget(b);
    lstLocation->setObjectName(QStringLiteral("lstLocation"));
    lstLocation->setSelectionMode(QAbstractItemView::MultiSelection);
    chkEMP = new QCheckBox(QStringLiteral("Select All"), b);
    chkEMP->setObjectName(QStringLiteral("chkEMP"));
    cmdSave = namedButton(b, "cmdSave", QStringLiteral("&Save"));
    cmdSubmit = namedButton(b, "cmdSubmit", QStringLiteral("S&ubmit"));
    cmdClose = namedButton(b, "cmdClose", QStringLiteral("&Close"));
    vsfClaim = new QTableView(b);
    vsfClaim->setObjectName(QStringLiteral("vsfClaim"));
    vsfClaim->setModel(&m_model);
    vsfClaim->verticalHeader()->hide();
    vsfClaim->horizontalHeader()->setStretchLastSection(false);
    using Col = portal::AnnouncementsModel;
    const struct {
        int column;
        int twips;
    } widths[] = {{Col::SrNo, 570}, {Col::StartDate, 1200}, {Col::ExpiryDate, 1200}, {Col::Title, 3000},
                  {Col::Description, 4500}, {Col::Delete, 900}, {Col::Blank, 0}};
    for (const auto& w : widths)
        vsfClaim->setColumnWidth(w.column, px(w.twips));
    for (int hidden : {Col::EndDate, Col::Location, Col::View})
        vsfClaim->setColumnHidden(hidden, true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), MHEADING_NAME);
    form->addRow(QStringLiteral("Description"), MDESCRIPTION);
    form->addRow(QStringLiteral("Start Date"), MSTART_DATE);
    form->addRow(QStringLiteral("Expiry Date"), MEXPIRY_DATE);
    auto* places = new QVBoxLayout;
    places->addWidget(chkEMP);
    places->addWidget(lstLocation);
    form->addRow(QStringLiteral("Location"), places);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdClose);
    // The entry beside the list of announcements, which has the window's height.
    Keep_Grid_Columns_In_Sight(vsfClaim);
    auto* entryAndList = new QHBoxLayout;
    entryAndList->addLayout(form);
    entryAndList->addWidget(vsfClaim, 1);
    auto* v = new QVBoxLayout(b);
    v->addLayout(entryAndList, 1);
    v->addLayout(buttons);

    connect(chkEMP, &QCheckBox::toggled, this, [this](bool all) {
        for (int i = 0; i < lstLocation->count(); ++i)
            lstLocation->item(i)->setSelected(all);
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save_Record(); });
    connect(cmdSubmit, &QPushButton::clicked, this, [this] { Submit_Record(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    // Enter in any field moves to the next field, in the description, the list and on the
    // buttons too. A date box still empty or half typed moves on as well.
    for (QWidget* w : std::initializer_list<QWidget*>{MHEADING_NAME, MDESCRIPTION, MSTART_DATE, MEXPIRY_DATE, lstLocation, chkEMP,
                                                      cmdSave, cmdSubmit, cmdClose})
        w->installEventFilter(this);
}

bool frmNEWS::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

portal::PortalRights frmNEWS::rights() const
{
    const MenuRights r = security::menuRights(session(), QString::fromLatin1(kMenuItem));
    return {r.add, r.edit, r.del};
}

void frmNEWS::Form_Load_Event()
{
    m_loaded = false;
    try {
        const portal::PortalSettings settings = portal::PortalSettings::fromSettings(session().payroll.settings);
        const portal::PortalRefusal refusal = settings.blankSetting(session().companyCode());
        if (refusal != portal::PortalRefusal::None) {
            Messages::info(portal::refusalText(refusal));
            unload();
            return;
        }
        // The form keeps a connection of its own, which no other feature closes under it.
        m_portal = portal::openPortalDatabase(settings, session().companyCode());
        m_model.load(m_portal, settings.companyCode, session().payroll.userLocations, session().userId());
        lstLocation->clear();
        for (const portal::PortalLocation& l : m_model.locations()) {
            auto* item = new QListWidgetItem(l.name, lstLocation);
            item->setData(Qt::UserRole, l.id);
        }
        const portal::PortalRights r = rights();
        cmdSave->setEnabled(r.add || r.edit);
        cmdSubmit->setEnabled(r.del);
        clearEntry();
        m_loaded = true;
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmNEWS"), QStringLiteral("Form_Load_Event"));
    }
}

void frmNEWS::clearEntry()
{
    MHEADING_NAME->clear();
    MDESCRIPTION->clear();
    MSTART_DATE->clear();
    MEXPIRY_DATE->clear();
    lstLocation->clearSelection();
    MHEADING_NAME->setFocus();
}

void frmNEWS::Save_Record()
{
    // After a failed load the form works with what the load reached.
    try {
        portal::AnnouncementEntry entry;
        entry.title = MHEADING_NAME->text();
        entry.description = MDESCRIPTION->toPlainText();
        // Boxes that hold no date are left to the save, which says what is mandatory.
        const auto start = readDateBoxOrMissing(MSTART_DATE);
        if (!start)
            return;
        const auto expiry = readDateBoxOrMissing(MEXPIRY_DATE);
        if (!expiry)
            return;
        entry.start = *start;
        entry.expiry = *expiry;
        for (int i = 0; i < lstLocation->count(); ++i)
            if (lstLocation->item(i)->isSelected())
                entry.locationIds << lstLocation->item(i)->data(Qt::UserRole).toInt();
        const portal::AnnouncementSave r = m_model.save(entry, rights(), QDate::currentDate());
        if (!r.saved) {
            // The check's message alone: the focus stays where it was.
            Messages::info(r.field == portal::AnnouncementField::Rights ? security::rightRefusedText() : r.refusal);
            return;
        }
        clearEntry();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmNEWS"), QStringLiteral("Save_Record"));
    }
}

void frmNEWS::Submit_Record()
{
    try {
        if (m_model.removeTicked(rights()).refusedForRights)
            Messages::info(security::rightRefusedText());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmNEWS"), QStringLiteral("Submit_Record"));
    }
}

void frmNEWS::sessionChanged()
{
    if (m_loaded)
        Form_Load_Event();
}

void registerPortalForms()
{
    registerForm<frmNEWS>(QStringLiteral("frmNEWS"));
    registerPortalLoginHandlers();
}

} // namespace zorv

#include "moc_frmnews.cpp"
