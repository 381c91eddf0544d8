#pragma once
#include "foundation/context/session.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMdiSubWindow;

namespace zorv {

class UiServices;

// Base class of every form that a menu item opens. The main window keeps one instance of each
// form class (by objectName, the form's name such as "EMP1F"), sets the mode fields, calls the
// load routines named by its menu table, titles LTITLE and applies the user's rights to the
// add, edit and delete buttons, which a form finds by their objectNames ("Command1", ...).
//
// A form builds its controls inside body(); LTITLE sits above it.
class MenuForm : public QWidget {
    Q_OBJECT
public:
    // `formName` is the form's identity: objectName, the key of its factory and of Is_Form_Open.
    explicit MenuForm(const QString& formName, QWidget* parent = nullptr);
    ~MenuForm() override;

    QString formName() const { return objectName(); }

    // Hidden mode fields that a menu handler sets before it calls the load routine.
    QString MMODE;        // "A" new, "M" modify
    QString MCATEGORY;    // "P" monthly salary sheet, "S" full and final settlement
    QString MDOC_TYPE;    // a document type of the form's table
    QString MTABLE_NAME;  // an ALLMST list name (also the MTABEL_NAME of the acknowledgement form)
    QString MSRNO;        // which import a transfer form runs

    QLabel* LTITLE = nullptr;

    // The public load routines the menu table may name. A form overrides the ones it has; the
    // others throw, so a table row that names a routine the form lacks fails loudly.
    virtual void Form_Load_Event();
    virtual void FormLoadEvent();
    virtual void Refresh_Grid();
    virtual void DISPLAY_GRID();
    virtual void DISPLAY_VSGRID();
    virtual void Validate_Event();
    virtual void Resize_Flex_Grid();
    // Runs one of the routines above by name; throws for an unknown name.
    void runRoutine(const QString& routine);

    // The form's background picture (the company logo or the program icon); null clears it.
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }

    // A child button by objectName, or nullptr.
    QAbstractButton* button(const QString& name) const;
    // Shows or hides a child widget by objectName; false when there is none.
    bool setControlVisible(const QString& name, bool visible);
    // Shows or hides a control for one way of opening the form (one menu item's view of it);
    // it stays so until the form is unloaded.
    bool setViewControlVisible(const QString& name, bool visible);

    // The MDI window that holds the form, or nullptr when it is shown as a window of its own.
    QMdiSubWindow* mdiSubWindow() const;
    // Closes the form (its MDI window too); the main window creates it afresh next time.
    void unload();
    // True once unload() closed the form (a load that refuses closes it before it is shown).
    bool unloaded() const { return m_unloaded; }

    QWidget* body() const { return m_body; }

    // The desktop services and the session the form was made in. The session is replaced as a
    // whole when the operator changes the date or the company; sessionChanged() is called then.
    UiServices& services() const { return *m_services; }
    const Session& session() const { return *m_session; }
    SessionPtr sessionPtr() const { return m_session; }

    // A form that the main window places in the middle of its frame each time it shows it.
    bool centredWhenShown() const { return m_centred; }
    void setCentredWhenShown(bool centred) { m_centred = centred; }
    // A form whose frame in the main window is maximised each time it is shown.
    bool maximisedWhenShown() const { return m_maximised; }
    void setMaximisedWhenShown(bool maximised) { m_maximised = maximised; }

protected:
    // Called after the session has been replaced, while the form is open. The default does nothing.
    virtual void sessionChanged() {}
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // For a form that sets its own Tab order in its constructor.
    void keepOwnTabOrder();

private:
    [[noreturn]] void missing(const char* routine) const;

    QWidget* m_body = nullptr;
    UiServices* m_services = nullptr;
    SessionPtr m_session;
    QPixmap m_picture;
    bool m_centred = false;
    bool m_maximised = false;
    bool m_unloaded = false;
    bool m_tabOrderSet = false;  // control name -> shown before any view touched it
};

// What the company form offers the New Company and Modify Company items.
class CompanyFormApi {
public:
    virtual ~CompanyFormApi() = default;
    // Shows the page that the form's page marker selects.
    virtual void Visible_Invisible_Frame() = 0;
    // Resets the form and loads the company of that name (blank: empty boxes).
    virtual void Form_Load_Event(const QString& companyName) = 0;
};

} // namespace zorv
