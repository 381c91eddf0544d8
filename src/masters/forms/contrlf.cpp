/*
 * Shows the stored settings in a grid, one line each, and writes the values back. Form_Load_Event
 * brings the rows into line with the catalogue, then Resize_Flex_Grid lays out the grid and
 * Refresh_Grid fills it for the module chosen in MMODULE. Between load and save the grid itself
 * holds the state: a row's id sits in a zero-width column, and a password lies behind its mask in
 * an item role. Save_Item checks the lines, writes them together and reloads the settings, so that
 * the running program follows them.
 */
#include "masters/forms/contrlf.h"
#include "ui/formguard.h"
#include "masters/forms/masterrights.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "core/forms/mainf.h"
#include "foundation/context/settingvalues.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/common/messages.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "masters/controlsettings.h"
#include "masters/forms/masterkeys.h"
#include "foundation/entry/settingfields.h"
#include "tax/taxtables.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zorv {

namespace {

// These are places in the five-column grid that Resize_Flex_Grid lays out. Save_Item reads the
// value and the id back through them, so a moved column needs the constants, the headings and the
// widths changed together.
constexpr int kValueColumn = 2;
constexpr int kIdColumn = 3;
// Compared letter for letter with the name column to find the line that shows the income-tax note.
constexpr const char* kStandardDeductionSetting = "Standard Deduction As Per Income Tax";

// Clears only the editable flag, so a read-only cell can still be selected. The table owns the
// item once setItem has taken it.
QTableWidgetItem* item(const QString& text, bool editable)
{
    auto* it = new QTableWidgetItem(text);
    if (!editable)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// A stored password is never shown: its line shows a mask of fixed length, the value itself
// (sealed, or clear when saved before sealing) rides along under kValueRole. Its editor hides
// what is typed and starts blank; left blank it keeps the stored password.
constexpr int kValueRole = Qt::UserRole;
// Set on the value cell of password lines only. Other cells give an invalid QVariant here, which
// toBool() reads as false.
constexpr int kSecretRole = Qt::UserRole + 1;
const QString kMask = QString(8, QChar(0x25CF));

bool isSecretLine(const QModelIndex& index)
{
    return index.data(kSecretRole).toBool();
}

class SecretValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class chooses the editor; one that is null or not a line edit fails the cast and is
    // passed on unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w); line && isSecretLine(index))
            line->setEchoMode(QLineEdit::Password);
        return w;
    }
    // Without the clear the editor would open on the mask, and leaving it would store the mask
    // characters as the password.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && isSecretLine(index)) {
            line->clear();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // An empty editor returns before the model is touched. Otherwise both roles are written: the
    // typed text under kValueRole, where Save_Item picks it up, and the mask as the visible text,
    // which also gives a line that was empty before its mask.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && isSecretLine(index)) {
            if (line->text().isEmpty())
                return;
            model->setData(index, line->text(), kValueRole);
            model->setData(index, kMask, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The main window's items that follow the settings.
void showSettingMenus(const payroll::SettingValues& settings)
{
    // The main window is looked for among the top-level widgets; when there is none, nothing
    // happens. A menu item that is not found comes back null and is skipped.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<MAINF*>(w);
        if (!main)
            continue;
        if (QAction* a = main->menuItem(QStringLiteral("MnuAccountConfiguration")))
            a->setVisible(settings.isYes(Setting::MailSendThroughSMTPOption));
        if (QAction* a = main->menuItem(QStringLiteral("mnuEDPS_ACCOUNT_MAPPING")))
            a->setVisible(settings.isY(Setting::ShowEDPSAccountMappingYN));
    }
}

} // namespace

CONTRLF::CONTRLF(QWidget* parent)
    : MenuForm(QStringLiteral("CONTRLF"), parent)
{
    LTITLE->setText(QStringLiteral("Controls"));
    setFixedSize(716, 513);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);

    auto* layout = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Module"), body()));
    MMODULE = new QComboBox(body());
    MMODULE->setObjectName(QStringLiteral("MMODULE"));
    MMODULE->setEditable(false);
    top->addWidget(MMODULE, 1);
    layout->addLayout(top);

    vsfControls = new QTableWidget(body());
    vsfControls->setObjectName(QStringLiteral("vsfControls"));
    vsfControls->verticalHeader()->hide();
    vsfControls->verticalHeader()->setDefaultSectionSize(20);
    vsfControls->setSelectionMode(QAbstractItemView::SingleSelection);
    vsfControls->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(vsfControls, 1);
    // Beside the standard deduction's line: the year's figure of the income-tax table.
    LSTANDARD_DEDUCTION = new QLabel(body());
    LSTANDARD_DEDUCTION->setObjectName(QStringLiteral("LSTANDARD_DEDUCTION"));
    LSTANDARD_DEDUCTION->setWordWrap(true);
    LSTANDARD_DEDUCTION->hide();
    layout->addWidget(LSTANDARD_DEDUCTION);

    auto* buttons = new QHBoxLayout;
    Command6 = new QPushButton(QStringLiteral("&Save"), body());
    Command6->setObjectName(QStringLiteral("Command6"));
    Command2 = new QPushButton(QStringLiteral("&Find"), body());
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(QStringLiteral("&Close"), body());
    Command1->setObjectName(QStringLiteral("Command1"));
    buttons->addStretch(1);
    for (QPushButton* b : {Command6, Command2, Command1})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    // Stays hidden: it only receives the name chosen in the lookup that Find_Item opens.
    MFIND_TEXT->hide();

    connect(Command6, &QPushButton::clicked, this, [this] { guarded("Command6_Click", [this] { Save_Item(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Find_Item(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { unload(); });
    connect(MMODULE, &QComboBox::currentIndexChanged, this, [this] {
        // Filling the box changes its index too, and without the flag the grid would be loaded in
        // the middle of Form_Load_Event.
        if (!m_filling)
            guarded("MMODULE_Click", [this] { Resize_Flex_Grid(); });
    });
    // Setting a delegate does not hand over its ownership, so the grid is made its parent and
    // deletes it.
    auto* values = new SecretValueDelegate(vsfControls);
    vsfControls->setItemDelegateForColumn(kValueColumn, values);
    // The value column has its own delegate and the other columns share the grid's default one, so
    // closeEditor has to be connected for both.
    connect(vsfControls->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { valueEdited(); });
    connect(values, &QAbstractItemDelegate::closeEditor, this, [this] { valueEdited(); });
    connect(vsfControls, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when no cell is current, as after the grid has been emptied, and a row may
        // not have its name item yet; the note is then hidden.
        const QTableWidgetItem* name = row >= 0 ? vsfControls->item(row, 1) : nullptr;
        const bool standard = name && name->text() == QLatin1String(kStandardDeductionSetting);
        if (standard)
            LSTANDARD_DEDUCTION->setText(tax::standardDeductionNote(session().payroll.fyStart));
        LSTANDARD_DEDUCTION->setVisible(standard);
        // The note takes room from the grid: the current line stays in sight once the layout has
        // made it.
        if (standard)
            QTimer::singleShot(0, this, [this] {
                // The current item is asked for again when the timer fires, since the grid may
                // have been refilled in between.
                if (QTableWidgetItem* current = vsfControls->currentItem())
                    vsfControls->scrollToItem(current);
            });
    });
    new MasterKeys(this);
}

bool CONTRLF::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(formName(), procedure, body);
}

void CONTRLF::Set_Grid_Cell_Format(QTableWidget* grid, int row, int column, bool bold, bool italic, int fontSize,
                                   bool underline, const QString& foreColour, const QString& backColour)
{
    Format_Grid_Cell(grid, row, column, bold, italic, fontSize, underline, foreColour, backColour);
}

// The order matters: the rows are rebuilt before the grid is read. Read earlier, the grid could
// lack settings that the rebuild adds and hold ids of rows that it deletes.
void CONTRLF::Form_Load_Event()
{
    m_filling = true;
    MMODULE->clear();
    MMODULE->addItems(controlModuleFilter());
    MMODULE->setCurrentIndex(0);
    m_filling = false;
    Rebuild_Control_Rows(session().companyDb());
    Resize_Flex_Grid();
}

void CONTRLF::Resize_Flex_Grid()
{
    // clear() removes the headings along with the items, so the labels are set again on each call.
    // ID and COL get width 0: present for the code, out of the user's sight.
    vsfControls->clear();
    vsfControls->setRowCount(0);
    vsfControls->setColumnCount(5);
    vsfControls->setHorizontalHeaderLabels({QStringLiteral("SNo."), QStringLiteral("Controls"), QStringLiteral("Value"),
                                            QStringLiteral("ID"), QStringLiteral("COL")});
    Set_Grid_Widths_Twips(vsfControls, {450, 6000, 3600, 0, 0});
    Refresh_Grid();
}

void CONTRLF::Refresh_Grid()
{
    const QString module = MMODULE->currentText().isEmpty() ? QStringLiteral("ALL") : MMODULE->currentText();
    const auto rows = Control_Rows(session().companyDb(), module);
    m_filling = true;
    // The grid has one line more than there are settings. With 3 settings it has 4 rows, and n = 3
    // is the blank one: it is read-only and has no id, so Save_Item skips it and Find_Name stops
    // there.
    vsfControls->setRowCount(int(rows.size()) + 1);
    for (int n = 0; n <= int(rows.size()); ++n) {
        const ControlRow row = n < int(rows.size()) ? rows[size_t(n)] : ControlRow{};
        const bool blank = n == int(rows.size());
        // The serial number is padded to two digits: n = 0 gives "01" and n = 99 gives "100".
        auto* serial = item(blank ? QString() : QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0')), false);
        serial->setBackground(palette().button());
        vsfControls->setItem(n, 0, serial);
        vsfControls->setItem(n, 1, item(row.name, false));
        if (!blank && isSecretSetting(row.name)) {
            // A secret without a value shows an empty cell instead of the mask, so the user can
            // tell that no password is stored.
            auto* secret = item(row.value.isEmpty() ? QString() : kMask, true);
            secret->setData(kValueRole, row.value);
            secret->setData(kSecretRole, true);
            vsfControls->setItem(n, kValueColumn, secret);
        } else {
            vsfControls->setItem(n, kValueColumn, item(row.value, !blank));
        }
        vsfControls->setItem(n, kIdColumn, item(blank ? QString() : QString::number(row.id), false));
        vsfControls->setItem(n, 4, item(row.module, false));
        Color_Grid_Row(vsfControls, n, kValueColumn, false);
    }
    m_filling = false;
    if (vsfControls->rowCount() > 0)
        vsfControls->setCurrentCell(0, kValueColumn);
}

void CONTRLF::valueEdited()
{
    // Values are typed one after another: after an edit the next line's value is current.
    const int row = vsfControls->currentRow();
    // The bound keeps row + 1 inside the grid: with 4 rows, an edit in row 2 moves on to row 3,
    // the blank line, and from row 3 the cell stays where it is.
    if (vsfControls->currentColumn() == kValueColumn && row >= 0 && row < vsfControls->rowCount() - 1)
        vsfControls->setCurrentCell(row + 1, kValueColumn);
}

void CONTRLF::Find_Name()
{
    // A reference to the member, so that a name filled in here is kept for the next search. With
    // no name yet, the first line's name is taken.
    QString& last = m_lastName;
    if (last.isEmpty() && vsfControls->rowCount() > 0 && vsfControls->item(0, 1))
        last = vsfControls->item(0, 1)->text();
    if (vsfControls->isVisible())
        vsfControls->setFocus();
    for (int r = 0; r < vsfControls->rowCount(); ++r) {
        const QTableWidgetItem* it = vsfControls->item(r, 1);
        // The first line without a name is the blank one after the last setting, so the search can
        // end there. When no line matches, the current cell stays as it was.
        if (!it || it->text().isEmpty())
            break;
        if (it->text() == last) {
            vsfControls->setCurrentCell(r, kValueColumn);
            return;
        }
    }
}

void CONTRLF::Find_Item()
{
    SqlFragment condition{QStringLiteral(" AND TABLE_NAME = 'CONTROLS' "), {}};
    // COL1 holds the module of a setting. The lookup is narrowed like the grid, so a name chosen
    // in it is one that Find_Name can reach under the present filter.
    if (MMODULE->currentText() != QLatin1String("ALL")) {
        condition.sql += QStringLiteral(" AND COL1 = ?");
        condition.params << MMODULE->currentText();
    }
    Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QString(), condition, MFIND_TEXT,
              QStringLiteral("Find Controls..."));
    m_lastName = MFIND_TEXT->text();
    Find_Name();
}

void CONTRLF::Save_Item()
{
    if (!mayWrite(openingMenuItem(*this), security::Right::Edit))
        return;
    // Every line in the grid is collected, changed or not. Settings of other modules are not in
    // the grid while a filter is chosen, so they are not written.
    std::vector<std::pair<qint64, QString>> values;
    for (int r = 0; r < vsfControls->rowCount(); ++r) {
        const QTableWidgetItem* id = vsfControls->item(r, kIdColumn);
        const QTableWidgetItem* value = vsfControls->item(r, kValueColumn);
        const QTableWidgetItem* name = vsfControls->item(r, 1);
        const qint64 key = id ? qint64(payroll::leadingNumber(id->text())) : 0;
        if (key <= 0)
            continue;
        // Each value is checked against the kind its readers take; nothing is saved while one
        // is wrong.
        const QString settingName = name ? name->text() : QString();
        // The visible text of a secret line is only the mask, and taking it would overwrite the
        // password with the mask characters; the value comes from kValueRole instead.
        const QString text = !value ? QString() : value->data(kSecretRole).toBool() ? value->data(kValueRole).toString() : value->text();
        const entry::Value checked = entry::read(text,
                                                 entry::settingField(settingNumberOf(settingName), settingName));
        if (!checked.ok) {
            vsfControls->setCurrentCell(r, kValueColumn);
            vsfControls->setFocus();
            Messages::info(checked.error);
            return;
        }
        // What goes into the row is the text that entry::read gives back, not the text of the
        // cell.
        values.emplace_back(key, checked.text);
    }
    // An id comes back when its row has gone since the grid was filled. Each one gets its own
    // message, and the other values are saved all the same.
    const QList<qint64> missing = Save_Control_Values(session().companyDb(), values);
    for (int i = 0; i < missing.size(); ++i)
        Messages::info(QStringLiteral("Invalid ID"));
    // The settings take effect at once: reloaded, and the forms open hear of them.
    Load_Control_Settings();
    // These steps come after the reload because they work from the session: showSettingMenus, for
    // one, reads session().settings() and would otherwise set the menu items by the old values.
    Build_Salary_Cycle_Dates();
    publishLoginSession();
    showSettingMenus(session().settings());
    Messages::info(QStringLiteral("Data Saved..."));
}

} // namespace zorv

#include "moc_contrlf.cpp"
