#include "tax/etds/forms/etdsforms.h"
#include "tax/etds/forms/etdsbutton.h"

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "security/forms/currentrights.h"
#include "ui/scrollpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>

#include <tuple>

namespace zorv {

using namespace tax::etds;
using etdsforms::newButton;
using etdsforms::formKey;
using etdsforms::FormKey;

namespace {

// Selects the entry whose data is `value`; none when no entry holds it.
void selectData(QComboBox* box, const QString& value)
{
    box->setCurrentIndex(value.isEmpty() ? -1 : box->findData(value));
}

QString chosenData(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

struct BoxSpec {
    const char* name;
    const char* caption;
    int maxLength;
};

} // namespace

// ---------------------------------------------------------------- deductor details

COMPCONFGF::COMPCONFGF() : MenuForm(QStringLiteral("COMPCONFGF"))
{
    setWindowTitle(QStringLiteral("Company Details"));
    auto* top = new QVBoxLayout(body());
    m_companyName = new QLabel(QStringLiteral("..."));
    m_companyName->setObjectName(QStringLiteral("LCOMPANY_NAME"));
    top->addWidget(m_companyName);
    // The fields marked with a red asterisk beside their caption, and the boxes shown on the
    // tooltip background (every list is).
    static const QStringList starred = {QStringLiteral("MTAN_NO"), QStringLiteral("MADD1"), QStringLiteral("MSTATE"),
                                        QStringLiteral("MPIN_NO"), QStringLiteral("MDEDUCTOR_TYPE"), QStringLiteral("MSECTION_CODE"),
                                        QStringLiteral("MPAO_CODE"), QStringLiteral("MDDO_CODE"), QStringLiteral("MMINISTRY_NAME"),
                                        QStringLiteral("MMINISTRY_NAME_OTEHR"), QStringLiteral("MPAO_REG"), QStringLiteral("MDDO_REG"),
                                        QStringLiteral("MPERSON"), QStringLiteral("MDESIG"), QStringLiteral("MPERSON_ADD1"),
                                        QStringLiteral("MPERSON_STATE"), QStringLiteral("MPERSON_PIN_NO")};
    static const QStringList shaded = {QStringLiteral("MTAN_NO"), QStringLiteral("MADD1"), QStringLiteral("MPIN_NO"), QStringLiteral("MPERSON"),
                                       QStringLiteral("MDESIG"), QStringLiteral("MPERSON_ADD1"), QStringLiteral("MPERSON_PIN_NO")};
    const auto shade = [](QWidget* w) {
        QPalette p = w->palette();
        const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
        p.setColor(QPalette::Base, tip);
        p.setColor(QPalette::Button, tip);
        w->setPalette(p);
    };
    const auto addRow = [](QFormLayout* form, const QString& name, const char* caption, QWidget* field) {
        if (!starred.contains(name)) {
            form->addRow(QString::fromLatin1(caption), field);
            return;
        }
        auto* label = new QWidget;
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(new QLabel(QString::fromLatin1(caption)));
        auto* star = new QLabel(QStringLiteral("*"));
        star->setObjectName(QStringLiteral("Star_") + name);
        QPalette p = star->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        star->setPalette(p);
        row->addWidget(star);
        row->addStretch();
        form->addRow(label, field);
    };
    auto addBox = [&](QFormLayout* form, const BoxSpec& s) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(s.name));
        if (s.maxLength > 0)
            e->setMaxLength(s.maxLength);
        if (shaded.contains(e->objectName()))
            shade(e);
        addRow(form, e->objectName(), s.caption, e);
        m_boxes.insert(QLatin1String(s.name), e);
    };
    auto addList = [&](QFormLayout* form, const char* name, const char* caption) {
        auto* c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        // The longest state or ministry name would widen the window past the screen; the list
        // that drops down still shows every name whole.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(16);
        shade(c);
        m_lists.insert(QLatin1String(name), c);
        if (c->objectName() != QLatin1String("MSECTION_CODE")) {
            addRow(form, c->objectName(), caption, c);
            return;
        }
        // Beside the section list, what each code is for.
        m_sectionHint = new QLabel;
        m_sectionHint->setObjectName(QStringLiteral("LSECTION_HINT"));
        QFont small = m_sectionHint->font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        m_sectionHint->setFont(small);
        auto* field = new QWidget;
        auto* line = new QHBoxLayout(field);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(c);
        line->addWidget(m_sectionHint, 1);
        addRow(form, c->objectName(), caption, field);
    };
    // The deductor's details in two columns with the CIT below them, the person responsible
    // beside them: the whole of it in sight on a 1366 x 768 screen. On a smaller one it scrolls;
    // Save and Close below stay in sight.
    auto* columns = new QHBoxLayout(addScrollingPanel(top));
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* deductorFrame = new QGroupBox(QStringLiteral("Deductor Details"));
    auto* deductorColumns = new QHBoxLayout(deductorFrame);
    auto* df = new QFormLayout;
    auto* df2 = new QFormLayout;
    deductorColumns->addLayout(df, 1);
    deductorColumns->addLayout(df2, 1);
    for (const BoxSpec& s : {BoxSpec{"MPAN_NO", "PAN No.", 0}, {"MTAN_NO", "TAN No.", 0}, {"MBRANCH_DIVISION", "Branch / Division", 255},
                             {"MADD1", "Address-1", 255}, {"MADD2", "Address-2", 255}, {"MADD3", "Address-3", 255},
                             {"MADD4", "Address-4", 255}, {"MADD5", "Address-5", 255}})
        addBox(df, s);
    addList(df, "MSTATE", "State");
    for (const BoxSpec& s : {BoxSpec{"MPIN_NO", "Pin Code", 10}, {"MSTD_NO", "STD Code", 10}, {"MEMAIL", "E-Mail", 100}, {"MPHONE", "Phone", 50}})
        addBox(df, s);
    addList(df2, "MDEDUCTOR_TYPE", "Deductor Type");
    addBox(df2, {"MTDS_CIRCLE", "TDS Circle", 255});
    addList(df2, "MSECTION_CODE", "Section Code");
    addBox(df2, {"MPLACE", "Place", 200});
    addList(df2, "MPAO_CODE", "PAO Code");
    addList(df2, "MDDO_CODE", "DDO Code");
    addList(df2, "MMINISTRY_NAME", "Ministry Name");
    addList(df2, "MMINISTRY_NAME_OTEHR", "Ministry Name Other");
    addList(df2, "MPAO_REG", "PAO Registration No.");
    addList(df2, "MDDO_REG", "DDO Registration");
    addBox(df2, {"MGSTN_NO", "GSTN No", 15});
    m_addChange = new QCheckBox(QStringLiteral("Address Changed Since Last Return"));
    m_addChange->setObjectName(QStringLiteral("CADD_CHANGE"));
    df2->addRow(m_addChange);
    left->addWidget(deductorFrame);
    auto* citFrame = new QGroupBox(QStringLiteral("CIT"));
    auto* cf = new QFormLayout(citFrame);
    for (const BoxSpec& s : {BoxSpec{"MCIT_ADDRESS", "CITAddress", 255}, {"MCIT_CITY", "CITCity", 255}, {"MCIT_PIN", "CITPin", 50}})
        addBox(cf, s);
    left->addWidget(citFrame);
    left->addStretch();
    columns->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    auto* personFrame = new QGroupBox(QStringLiteral("Person Responsible For Deduction"));
    auto* pf = new QFormLayout(personFrame);
    for (const BoxSpec& s : {BoxSpec{"MPERSON", "Person Name", 255}, {"MDESIG", "Designation", 255}, {"MFATHER", "Father Name", 200},
                             {"MPERSON_ADD1", "Address-1", 255}, {"MPERSON_ADD2", "Address-2", 255}, {"MPERSON_ADD3", "Address-3", 255},
                             {"MPERSON_ADD4", "Address-4", 255}, {"MPERSON_ADD5", "Address-5", 255}})
        addBox(pf, s);
    addList(pf, "MPERSON_STATE", "State");
    for (const BoxSpec& s : {BoxSpec{"MPERSON_PIN_NO", "Pin Code", 10}, {"MPERSON_STD_NO", "STD Code", 10}, {"MPERSON_EMAIL", "E-Mail", 100},
                             {"MPERSON_PHONE", "Phone", 50}, {"MPERSON_MOBILE", "Mobile No.", 10}, {"MPERSON_PAN_NO", "PAN No.", 0}})
        addBox(pf, s);
    m_personAddChange = new QCheckBox(QStringLiteral("Address Changed Since Last Return"));
    m_personAddChange->setObjectName(QStringLiteral("CPERSON_ADD_CHANGE"));
    pf->addRow(m_personAddChange);
    right->addWidget(personFrame);
    right->addStretch();
    columns->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = newButton("Command1", QStringLiteral("&Save"));
    auto* close = newButton("Command2", QStringLiteral("&Close"));
    buttons->addWidget(save);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            saveRecord();
        } catch (const std::exception& e) {
            showPlainFailure(e, FailureLayout::NumberThenDescription);
        }
    });
    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    connect(m_lists.value(QStringLiteral("MDEDUCTOR_TYPE")), qOverload<int>(&QComboBox::activated), this, [this] { typeRule(); });
    fillLists();
    for (QLineEdit* e : m_boxes)
        e->installEventFilter(this);
    for (QComboBox* c : m_lists)
        c->installEventFilter(this);
    m_addChange->installEventFilter(this);
    m_personAddChange->installEventFilter(this);
    // Enter moves on from the buttons too.
    save->installEventFilter(this);
    close->installEventFilter(this);
}

bool COMPCONFGF::eventFilter(QObject* watched, QEvent* event)
{
    // The PAN and number boxes are checked on leaving: a refused text keeps the focus.
    if (event->type() == QEvent::FocusOut && !m_checking) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (const std::optional<QString> refused = leavingCheck(box->objectName(), box->text())) {
                m_checking = true;
                Messages::info(*refused);
                m_checking = false;
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
            }
    }
    // Delete clears the choice of "Ministry Name Other".
    if (watched == list(QStringLiteral("MMINISTRY_NAME_OTEHR")) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        list(QStringLiteral("MMINISTRY_NAME_OTEHR"))->setCurrentIndex(-1);
        return true;
    }
    const FormKey k = formKey(watched, event);
    if (k == FormKey::Enter)
        focusNextChild();
    return k != FormKey::Other || MenuForm::eventFilter(watched, event);
}

void COMPCONFGF::fillLists()
{
    for (QComboBox* c : m_lists)
        c->clear();
    for (const DeductorType& t : deductorTypes())
        list(QStringLiteral("MDEDUCTOR_TYPE"))->addItem(t.text, t.letter);
    const std::pair<const char*, GovernmentList> gov[] = {{"MPAO_CODE", GovernmentList::PaoCode},
                                                          {"MDDO_CODE", GovernmentList::DdoCode},
                                                          {"MMINISTRY_NAME", GovernmentList::MinistryName},
                                                          {"MPAO_REG", GovernmentList::Registration},
                                                          {"MDDO_REG", GovernmentList::Registration}};
    for (const auto& [name, kind] : gov)
        for (const GovernmentChoice& c : governmentChoices(kind))
            list(QLatin1String(name))->addItem(c.text, c.letter);
    for (const auto& [n, name] : ministries())
        list(QStringLiteral("MMINISTRY_NAME_OTEHR"))->addItem(name, QString::number(n));
    for (QComboBox* c : m_lists)
        c->setCurrentIndex(-1);
}

void COMPCONFGF::Validate_Event()
{
    const db::Database& db = session().companyDb();
    fillLists();
    // The states as the return file codes them, for the open year.
    // The section codes of the Act in force for the open tax year: what its statement carries.
    QComboBox* sections = list(QStringLiteral("MSECTION_CODE"));
    for (const SectionChoice& c : sectionCodeChoices(session().fyStart())) {
        sections->addItem(c.code, c.code);
        sections->setItemData(sections->count() - 1, c.text, Qt::ToolTipRole);
    }
    sections->setCurrentIndex(-1);
    // Government or non-government deductors, one short line each, within the list's height.
    QStringList hints;
    for (const SectionChoice& c : sectionCodeChoices(session().fyStart()))
        hints << c.code + QStringLiteral(" - ")
                     + (c.text.contains(QLatin1String("other than Government"), Qt::CaseInsensitive) ? QStringLiteral("Non Government")
                                                                                                      : QStringLiteral("Government"));
    m_sectionHint->setText(hints.join(QLatin1Char('\n')));
    const QList<StateChoice> states = stateChoices(loadLayouts(), session().fyEnd());
    for (const char* name : {"MSTATE", "MPERSON_STATE"})
        for (const StateChoice& s : states)
            list(QLatin1String(name))->addItem(s.name, QString::number(s.code));
    list(QStringLiteral("MSTATE"))->setCurrentIndex(-1);
    list(QStringLiteral("MPERSON_STATE"))->setCurrentIndex(-1);
    if (const auto stored = readDeductor(db))
        Populate_Item(*stored);
    else
        Clear_Item();
}

void COMPCONFGF::Clear_Item()
{
    for (QLineEdit* e : m_boxes)
        e->clear();
    for (QComboBox* c : m_lists)
        c->setCurrentIndex(-1);
    m_addChange->setChecked(false);
    m_personAddChange->setChecked(false);
    m_companyName->clear();
    m_loaded = {};
}

void COMPCONFGF::Populate_Item(const DeductorDetails& d)
{
    m_loaded = d;
    m_companyName->setText(d.companyName);
    const std::pair<const char*, const QString*> texts[] = {
        {"MPAN_NO", &d.panNo}, {"MTAN_NO", &d.tanNo}, {"MBRANCH_DIVISION", &d.branchDivision}, {"MADD1", &d.add[0]}, {"MADD2", &d.add[1]},
        {"MADD3", &d.add[2]}, {"MADD4", &d.add[3]}, {"MADD5", &d.add[4]}, {"MPIN_NO", &d.pinNo}, {"MSTD_NO", &d.stdNo}, {"MEMAIL", &d.email},
        {"MPHONE", &d.phone}, {"MTDS_CIRCLE", &d.tdsCircle}, {"MPLACE", &d.place}, {"MGSTN_NO", &d.gstnNo}, {"MPERSON", &d.person},
        {"MDESIG", &d.desig}, {"MFATHER", &d.fatherName}, {"MPERSON_ADD1", &d.personAdd[0]}, {"MPERSON_ADD2", &d.personAdd[1]},
        {"MPERSON_ADD3", &d.personAdd[2]}, {"MPERSON_ADD4", &d.personAdd[3]}, {"MPERSON_ADD5", &d.personAdd[4]},
        {"MPERSON_PIN_NO", &d.personPinNo}, {"MPERSON_STD_NO", &d.personStdNo}, {"MPERSON_EMAIL", &d.personEmail},
        {"MPERSON_PHONE", &d.personPhone}, {"MPERSON_MOBILE", &d.personMobile}, {"MPERSON_PAN_NO", &d.personPanNo},
        {"MCIT_ADDRESS", &d.citAddress}, {"MCIT_CITY", &d.citCity}, {"MCIT_PIN", &d.citPin}};
    for (const auto& [name, value] : texts)
        box(QLatin1String(name))->setText(*value);
    m_addChange->setChecked(d.addChange == QLatin1String("Y"));
    m_personAddChange->setChecked(d.personAddChange == QLatin1String("Y"));
    selectData(list(QStringLiteral("MMINISTRY_NAME_OTEHR")), d.ministryNameOth.trimmed());
    selectData(list(QStringLiteral("MSECTION_CODE")), sectionCodeChoice(d.sectionCode, session().fyStart()));
    selectData(list(QStringLiteral("MDEDUCTOR_TYPE")), d.deductorType);
    if (list(QStringLiteral("MDEDUCTOR_TYPE"))->currentIndex() >= 0)
        typeRule();
    const std::tuple<const char*, GovernmentList, const QString*> gov[] = {
        {"MPAO_CODE", GovernmentList::PaoCode, &d.paoCode},
        {"MDDO_CODE", GovernmentList::DdoCode, &d.ddoCode},
        {"MMINISTRY_NAME", GovernmentList::MinistryName, &d.ministryName},
        {"MPAO_REG", GovernmentList::Registration, &d.paoReg},
        {"MDDO_REG", GovernmentList::Registration, &d.ddoReg}};
    for (const auto& [name, kind, value] : gov)
        if (const int i = governmentChoiceIndex(kind, *value); i >= 0)
            list(QLatin1String(name))->setCurrentIndex(i);
    selectData(list(QStringLiteral("MSTATE")), QString::number(d.state));
    selectData(list(QStringLiteral("MPERSON_STATE")), QString::number(d.personState));
}

void COMPCONFGF::typeRule()
{
    QComboBox* other = list(QStringLiteral("MMINISTRY_NAME_OTEHR"));
    other->setCurrentIndex(-1);
    other->setEnabled(false);
    const QString letter = chosenData(list(QStringLiteral("MDEDUCTOR_TYPE")));
    if (letter == QLatin1String("S"))
        list(QStringLiteral("MMINISTRY_NAME"))->setCurrentIndex(-1);
    const auto type = deductorTypeOf(letter);
    const bool government = !type || type->government;
    for (const char* name : {"MPAO_CODE", "MPAO_REG", "MMINISTRY_NAME", "MDDO_CODE", "MDDO_REG"}) {
        QComboBox* c = list(QLatin1String(name));
        if (!government)
            c->setCurrentIndex(-1);
        c->setEnabled(government);
    }
}

DeductorDetails COMPCONFGF::Commit_Record() const
{
    DeductorDetails d = m_loaded;
    auto t = [this](const char* name) { return box(QLatin1String(name))->text(); };
    d.companyName = m_companyName->text();
    d.panNo = t("MPAN_NO");
    d.tanNo = t("MTAN_NO");
    d.branchDivision = t("MBRANCH_DIVISION");
    for (int i = 0; i < 5; ++i) {
        d.add[i] = box(QStringLiteral("MADD%1").arg(i + 1))->text();
        d.personAdd[i] = box(QStringLiteral("MPERSON_ADD%1").arg(i + 1))->text();
    }
    d.pinNo = t("MPIN_NO");
    d.stdNo = t("MSTD_NO");
    d.email = t("MEMAIL");
    d.phone = t("MPHONE");
    d.tdsCircle = t("MTDS_CIRCLE");
    d.place = t("MPLACE");
    d.gstnNo = t("MGSTN_NO");
    d.person = t("MPERSON");
    d.desig = t("MDESIG");
    d.fatherName = t("MFATHER");
    d.personPinNo = t("MPERSON_PIN_NO");
    d.personStdNo = t("MPERSON_STD_NO");
    d.personEmail = t("MPERSON_EMAIL");
    d.personPhone = t("MPERSON_PHONE");
    d.personMobile = t("MPERSON_MOBILE");
    d.personPanNo = t("MPERSON_PAN_NO");
    d.citAddress = t("MCIT_ADDRESS");
    d.citCity = t("MCIT_CITY");
    d.citPin = t("MCIT_PIN");
    d.addChange = m_addChange->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    d.personAddChange = m_personAddChange->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    d.ministryNameOth = chosenData(list(QStringLiteral("MMINISTRY_NAME_OTEHR")));
    d.sectionCode = chosenData(list(QStringLiteral("MSECTION_CODE")));
    // A category list left blank is blank for the save's checks; the save keeps its stored letter.
    const std::pair<const char*, QString*> letters[] = {{"MDEDUCTOR_TYPE", &d.deductorType}, {"MPAO_CODE", &d.paoCode}, {"MDDO_CODE", &d.ddoCode},
                                                        {"MMINISTRY_NAME", &d.ministryName}, {"MPAO_REG", &d.paoReg}, {"MDDO_REG", &d.ddoReg}};
    for (const auto& [name, target] : letters)
        *target = chosenData(list(QLatin1String(name)));
    d.state = chosenData(list(QStringLiteral("MSTATE"))).toInt();
    d.personState = chosenData(list(QStringLiteral("MPERSON_STATE"))).toInt();
    return d;
}

bool COMPCONFGF::saveRecord()
{
    if (!security::checkRight(QStringLiteral("CompanyConfigurationm"), security::Right::Edit))
        return false;
    const Session& s = session();
    const auto refusal = saveDeductor(s.companyDb(), Commit_Record(), s.printCompanyName.isEmpty() ? s.companyName() : s.printCompanyName,
                                      s.fyStart(), s.fyEnd());
    if (refusal) {
        Messages::info(refusal->message);
        if (QWidget* w = findChild<QWidget*>(refusal->field))
            w->setFocus();
        return false;
    }
    unload();
    return true;
}

} // namespace zorv
