#include "employee/forms/linetabeditor.h"

#include "foundation/common/messages.h"
#include "employee/employeesave.h"
#include "ui/entryboxes.h"
#include "ui/formguard.h"
#include "ui/gridhelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using employee::LineResult;

namespace {

// The button of that name; none when the editor has no such button.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption)
{
    if (!name)
        return nullptr;
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

QLineEdit* makeValueBox(QWidget* parent, const LineTabEditor::ValueBox& v)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(v.name));
    if (v.date) {
        makeDateBox(box, employee::dateCaption(box->objectName()));
        box->setMaximumWidth(110);
    }
    if (v.maxLength > 0)
        box->setMaxLength(v.maxLength);
    return box;
}

void setUpLineGrid(QTableView* grid, const std::vector<int>& widths)
{
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Set_Grid_Widths_Twips(grid, widths);
}

LineTabEditor::LineTabEditor(employee::LineTableModel& model, const Names& names, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_standing(names.standing)
    , m_gridOpensLine(names.gridOpensLine)
{
    view = new QTableView(this);
    view->setObjectName(QLatin1String(names.grid));
    view->setModel(&m_model);
    setUpLineGrid(view, names.columnWidths);
    view->setAlternatingRowColors(true);

    panel = new QFrame(this);
    panel->setObjectName(QLatin1String(names.panel));
    if (m_standing) {
        buildStanding(names);
    } else {
        addButton = namedButton(this, names.add, QStringLiteral("Add &New"));
        editButton = namedButton(this, names.edit, QStringLiteral("&Edit"));
        removeButton = namedButton(this, names.remove, QStringLiteral("&Delete"));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setVisible(false);
        auto* p = new QGridLayout(panel);
        title = new QLabel(m_model.lineName(), panel);
        title->setObjectName(QLatin1String(names.title));
        head = new QComboBox(panel);
        head->setObjectName(QLatin1String(names.head));
        head->setMinimumWidth(220);
        int row = 0;
        p->addWidget(title, row++, 0, 1, 2);
        p->addWidget(new QLabel(m_model.keyCaption(), panel), row, 0);
        p->addWidget(head, row++, 1);
        if (names.note) {
            note = new QLabel(panel);
            note->setObjectName(QLatin1String(names.note));
            p->addWidget(note, row++, 1);
        }
        const QStringList captions = m_model.valueCaptions();
        for (int i = 0; i < int(names.values.size()); ++i) {
            values.push_back(makeValueBox(panel, names.values[size_t(i)]));
            p->addWidget(new QLabel(captions.value(i), panel), row, 0);
            p->addWidget(values.back(), row++, 1);
        }
        saveButton = namedButton(panel, names.save, QStringLiteral("Save"));
        cancelButton = namedButton(panel, names.cancel, QStringLiteral("Cancel"));
        p->addWidget(saveButton, row, 0);
        p->addWidget(cancelButton, row, 1);

        auto* g = new QGridLayout(this);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(view, 0, 0, 5, 1);
        g->addWidget(addButton, 0, 1);
        g->addWidget(editButton, 1, 1);
        g->addWidget(removeButton, 2, 1);
        g->addWidget(panel, 3, 1, Qt::AlignTop);
        g->setColumnStretch(0, 1);
        g->setRowStretch(4, 1);
        connect(head, &QComboBox::currentTextChanged, this, [this](const QString& text) {
            if (!m_filling && m_model.fillsOnHeadChange())
                guarded("Head_Validate", [&] { fillPanel(text); });
        });
    }

    auto on = [this](QPushButton* b, void (LineTabEditor::*command)()) {
        if (!b)
            return;
        const QString procedure = b->objectName() + QStringLiteral("_Click");
        connect(b, &QPushButton::clicked, this, [this, procedure, command] {
            guarded(procedure.toLatin1().constData(), [&] { (this->*command)(); });
        });
    };
    on(addButton, &LineTabEditor::add);
    on(editButton, &LineTabEditor::edit);
    on(removeButton, &LineTabEditor::remove);
    on(saveButton, &LineTabEditor::save);
    on(cancelButton, &LineTabEditor::cancel);
    connect(view, &QTableView::doubleClicked, this, [this] {
        if (m_gridOpensLine && editButton && editButton->isEnabled())
            guarded("Grid_DblClick", [this] { edit(); });
    });
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_rowBeforeReset = view->currentIndex().row(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { selectRemembered(); });
    view->installEventFilter(this);
}

void LineTabEditor::buildStanding(const Names& names)
{
    // The boxes in a row under their captions, Save and Delete under them; the grid below.
    panel->setFrameShape(QFrame::NoFrame);
    auto* frame = new QVBoxLayout(panel);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(m_model.lineName(), panel);
    frame->addWidget(box);
    auto* p = new QGridLayout(box);
    key = new QLineEdit(box);
    key->setObjectName(QLatin1String(names.head));
    if (names.keyMaxLength > 0)
        key->setMaxLength(names.keyMaxLength);
    key->setMaximumWidth(70);
    p->addWidget(new QLabel(m_model.keyCaption(), box), 0, 0);
    p->addWidget(key, 1, 0);
    const QStringList captions = m_model.valueCaptions();
    for (int i = 0; i < int(names.values.size()); ++i) {
        values.push_back(makeValueBox(box, names.values[size_t(i)]));
        p->addWidget(new QLabel(captions.value(i), box), 0, i + 1);
        p->addWidget(values.back(), 1, i + 1);
        if (names.values[size_t(i)].wide)
            p->setColumnStretch(i + 1, 2);
    }
    saveButton = namedButton(box, names.save, QStringLiteral("Save"));
    removeButton = namedButton(box, names.remove, QStringLiteral("Delete"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(removeButton);
    p->addLayout(buttons, 2, 0, 1, int(names.values.size()) + 1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(panel);
    v->addWidget(view, 1);

    // Entering the key box offers the next key; reaching a row of the grid shows its line.
    key->installEventFilter(this);
    const QString procedure = QLatin1String(names.grid) + QStringLiteral("_KeyDown");
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, procedure](const QModelIndex& current) {
                if (m_filling || !current.isValid())
                    return;
                const QString line = m_model.headAt(current.row());
                if (line.isEmpty())
                    return;
                key->setText(line);
                guarded(procedure.toLatin1().constData(), [this] { showKeyedLine(); });
            });
}

bool LineTabEditor::guarded(const char* procedure, const std::function<void()>& body)
{
    // Errors are reported under the name of the form that holds the editor.
    return runGuarded(window()->objectName(), procedure, body);
}

bool LineTabEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view && event->type() == QEvent::KeyPress && editButton) {
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter) {
            if (!m_gridOpensLine)
                focusNextChild();
            else if (editButton->isEnabled())
                guarded("Grid_KeyDown", [this] { edit(); });
            return true;
        }
    }
    if (key && watched == key && event->type() == QEvent::FocusIn && !m_filling)
        guarded("Key_GotFocus", [this] { offerNextKey(); });
    return QWidget::eventFilter(watched, event);
}

QString LineTabEditor::cellText(int row, int column) const
{
    return m_model.cell(row, column);
}

QString LineTabEditor::currentHead() const
{
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? m_model.headAt(i.row()) : QString();
}

bool LineTabEditor::editing() const
{
    return !panel->isHidden();
}

void LineTabEditor::setRowButtonsEnabled(bool enabled)
{
    m_rowButtonsOn = enabled;
    for (QPushButton* b : {addButton, editButton, removeButton})
        if (b)
            b->setEnabled(enabled && !m_model.frozen());
}

void LineTabEditor::selectRemembered()
{
    setRowButtonsEnabled(m_rowButtonsOn);
    // A standing editor's boxes hold what is typed; reading the lines again leaves them alone.
    if (m_standing)
        return;
    if (m_lastHead.isEmpty())
        m_lastHead = m_model.headAt(0);
    // A grid the form shows takes the focus each time it is read again.
    if (view->isVisibleTo(window()))
        view->setFocus();
    int row = m_model.rowOfHead(m_lastHead);
    // A head no line carries (the other page's, or one just deleted) leaves the current row where
    // it was.
    if (row < 0)
        row = m_rowBeforeReset;
    if (row < 0 || row >= m_model.rowCount())
        return;
    view->setCurrentIndex(m_model.index(row, 0));
    view->scrollTo(m_model.index(row, 0));
}

void LineTabEditor::openPanel(const QString& caption)
{
    title->setText(caption);
    setRowButtonsEnabled(false);
    panel->setVisible(true);
    Q_EMIT editingChanged(true);
}

void LineTabEditor::closePanel()
{
    panel->setVisible(false);
    setRowButtonsEnabled(true);
    Q_EMIT editingChanged(false);
    view->setFocus();
}

void LineTabEditor::fillPanel(const QString& headName)
{
    const employee::LinePanel p = m_model.panelFor(headName);
    if (note)
        note->setText(p.note);
    for (int i = 0; i < int(values.size()); ++i) {
        if (i < int(p.enabled.size()) && p.enabled[size_t(i)])
            values[size_t(i)]->setEnabled(*p.enabled[size_t(i)]);
        values[size_t(i)]->setText(p.values.value(i));
    }
}

void LineTabEditor::add()
{
    if (m_standing)
        return;
    m_editedHead.clear();
    m_filling = true;
    head->setEnabled(true);
    head->clear();
    head->addItems(m_model.offeredHeads({}));
    head->setCurrentIndex(-1);
    m_filling = false;
    for (QLineEdit* box : values) {
        box->clear();
        box->setEnabled(true);
    }
    if (note)
        note->clear();
    openPanel(QStringLiteral("Add New ") + m_model.lineName());
    head->setFocus();
}

void LineTabEditor::edit()
{
    if (m_standing)
        return;
    const QString line = currentHead();
    if (line.isEmpty()) {
        Messages::info(QStringLiteral("Please Select Atleast One..."));
        return;
    }
    m_editedHead = line;
    m_lastHead = line;
    m_filling = true;
    head->setEnabled(true);
    head->clear();
    head->addItems(m_model.offeredHeads(line));
    head->setCurrentText(line);
    m_filling = false;
    fillPanel(line);
    openPanel(QStringLiteral("Edit ") + m_model.lineName());
    if (m_model.headFixedOnEdit()) {
        head->setEnabled(false);
        if (!values.empty())
            values.front()->setFocus();
    } else {
        head->setFocus();
    }
}

void LineTabEditor::report(const LineResult& r)
{
    if (r.status == LineResult::Status::Refused) {
        QWidget* keyBox = key ? static_cast<QWidget*>(key) : head;
        QWidget* box = r.box >= 0 && r.box < int(values.size()) ? static_cast<QWidget*>(values[size_t(r.box)]) : keyBox;
        box->setFocus();
    }
    if (!r.message.isEmpty())
        Messages::info(r.message);
}

QString LineTabEditor::typedHead() const
{
    return key ? key->text() : head->currentText();
}

void LineTabEditor::offerNextKey()
{
    if (key)
        key->setText(m_model.nextKey());
}

void LineTabEditor::showKeyedLine()
{
    if (key)
        fillPanel(key->text());
}

void LineTabEditor::readyForNext()
{
    for (QLineEdit* box : values)
        box->clear();
    offerNextKey();
    if (!values.empty())
        values.front()->setFocus();
}

void LineTabEditor::save()
{
    employee::LineInput line{typedHead(), {}};
    for (QLineEdit* box : values)
        line.values << box->text();
    const LineResult checked = m_model.check(line);
    if (!checked.done()) {
        report(checked);
        return;
    }
    if (m_mayWrite && !m_mayWrite())
        return;
    const QString before = m_lastHead;
    m_lastHead = line.head;
    const LineResult r = m_model.save(line, m_editedHead);
    if (!r.done()) {
        m_lastHead = before;
        report(r);
        return;
    }
    if (m_standing)
        readyForNext();
    else
        closePanel();
}

void LineTabEditor::cancel()
{
    closePanel();
    m_model.refresh();
}

void LineTabEditor::remove()
{
    const QString line = m_standing ? typedHead() : currentHead();
    const LineResult checked = m_model.checkRemove(line);
    if (!checked.done()) {
        report(checked);
        return;
    }
    if (!Messages::question(m_model.deleteQuestion()) || (m_mayWrite && !m_mayWrite()))
        return;
    const LineResult r = m_model.remove(line);
    report(r);
    if (r.done() && m_standing)
        readyForNext();
}

} // namespace zorv

#include "moc_linetabeditor.cpp"
