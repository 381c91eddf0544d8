#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace zorv {

// The keyboard of the master forms. The form sees every key before its controls:
//  - Enter moves to the next control, as Tab does, from every control and its buttons too (not
//    inside grids, which use Enter themselves, unless `enterOnLists` says so);
//  - F2 on a lookup box opens its lookup with the box's text; typing into a lookup box opens it
//    too (Auto_Help) while lookups are on, and a lookup box turns lookups on (setLookupsActive) when it
//    gets the focus;
//  - with `backQuote` set, a typed apostrophe arrives in a text box as a back-quote.
// A form's own keys (page keys, for example) go first through `preview`.
class MasterKeys : public QObject {
    Q_OBJECT
public:
    using LookupOpener = std::function<void(QLineEdit* box)>;

    // Watches the form and every widget inside it, also those added later.
    explicit MasterKeys(QWidget* form);

    // Makes `box` a lookup box whose F2 runs `open` (a lookup routine such as Func_Help with the
    // box as its target and its text as start text).
    void addLookup(QLineEdit* box, LookupOpener open);
    bool isLookup(const QLineEdit* box) const { return m_lookups.contains(box); }

    // Tried first for every key press inside the form; true when it handled the key.
    std::function<bool(QKeyEvent* event)> preview;

    // A typed apostrophe becomes a back-quote in every text box of the form.
    bool backQuote = false;

    // Enter on a list moves on as well (a cell's editor keeps its Enter).
    bool enterOnLists = false;

    // Watches a widget and its children (the constructor does this for the form).
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QWidget* target, QKeyEvent* event);

    QPointer<QWidget> m_form;
    QHash<const QLineEdit*, LookupOpener> m_lookups;
};

// The page keys of the paged lists, for `preview`: Page Down turns back a page (`back`) and Page
// Up forward (`forward`), each only while its button is enabled. True for either key.
bool pageKey(QKeyEvent* event, const QAbstractButton* forwardButton, const std::function<void()>& forward,
             const QAbstractButton* backButton, const std::function<void()>& back);

} // namespace zorv
