/*
 * Shows a SendStatusModel's text and rows in a small tool window driven by the model's signals:
 * they set the text, scroll the list, raise a message on failure and show or hide the window. The
 * form holds the model by reference and doesn't own it, so the model must outlive it.
 */
#include "net/forms/frmstatus.h"

#include "foundation/common/messages.h"
#include "net/sendstatus.h"
#include "ui/widgethelpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>

namespace zorv {

frmStatus::frmStatus(net::SendStatusModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_model(model)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    // Created after the label, so it lies on top where the two overlap.
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstStatus"));
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setBackgroundRole(QPalette::Button);
    // 4680 by 1035 twips; the label at 120, 120 (4455 by 735) and the list at 120, 720 (10560 by
    // 255), over the label's foot and wider than the window.
    setFixedSize(px(4680), px(1035));
    m_status->setGeometry(px(120), px(120), px(4455), px(735));
    m_list->setGeometry(px(120), px(720), px(10560), px(255));

    connect(&m_model, &net::SendStatusModel::statusChanged, this, [this](const QString& text) {
        m_status->setText(text);
        m_list->scrollToBottom();
    });
    // Connected after setModel, so the list has taken in the new rows before it scrolls.
    connect(&m_model, &QAbstractItemModel::rowsInserted, m_list, &QListView::scrollToBottom);
    connect(&m_model, &net::SendStatusModel::failed, this,
            [](const QString& text) { Messages::plain(text, Messages::applicationTitle()); });
    connect(&m_model, &net::SendStatusModel::shownChanged, this, [this](bool shown) {
        if (!shown) {
            hide();
            return;
        }
        // Centred anew at each showing: a 1920 by 1080 area at 0, 0 has its centre at 959, 539, so
        // a 300 by 70 window goes to 810, 505.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    });
}

} // namespace zorv

#include "moc_frmstatus.cpp"
