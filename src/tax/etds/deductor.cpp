/*
 * Keeps the deductor's own particulars, stored in the COMPANY row with the lowest ID, and supplies
 * the lists its form offers. Reading fills a DeductorDetails from that row; saving runs
 * checkForSave first, then fills in the year and letters left unchosen and updates the row inside
 * one transaction. There are two separate sets of tests: checkForSave stops at the first problem
 * and names the box to correct, while deductorChecks goes through the whole record and collects
 * every finding. The fixed lists are static, built on first call and handed out by reference, and
 * the letters in deductorTypes decide both which types are accepted and which ones need the
 * government fields.
 */
#include "tax/etds/deductor.h"
#include "tax/taxformnames.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace zorv::tax::etds {

namespace {

// A NULL column comes back as an empty string, so the checks below can test for emptiness without
// treating NULL separately.
QString text(const QSqlRecord& r, const char* column) { return r.value(QLatin1String(column)).toString(); }

// The whole trimmed text must parse: " 123 " counts, "12A" does not. Blank text is not a number
// either, so callers that allow an empty box test for that before calling.
bool isNumber(const QString& s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok && !s.trimmed().isEmpty();
}

} // namespace

// The last value of each entry marks a government type: the first eight letters, A to N, carry
// true and the eight from K to F false. checkForSave uses that flag to decide whether the PAO,
// ministry and register fields are required. The remark in deductorChecks spells out these same
// letters, so a letter added here has to be added there too.
const QList<DeductorType>& deductorTypes()
{
    static const QList<DeductorType> types = {
        {QStringLiteral("Central Government"), QStringLiteral("A"), true},
        {QStringLiteral("State Government"), QStringLiteral("S"), true},
        {QStringLiteral("Statutory body (Central Govt.)"), QStringLiteral("D"), true},
        {QStringLiteral("Statutory body (State Govt.)"), QStringLiteral("E"), true},
        {QStringLiteral("Autonomous body (Central Govt.)"), QStringLiteral("G"), true},
        {QStringLiteral("Autonomous body (State Govt.)"), QStringLiteral("H"), true},
        {QStringLiteral("Local Authority (Central Govt.)"), QStringLiteral("L"), true},
        {QStringLiteral("Local Authority (State Govt.)"), QStringLiteral("N"), true},
        {QStringLiteral("Company"), QStringLiteral("K"), false},
        {QStringLiteral("Branch / Division of Company"), QStringLiteral("M"), false},
        {QStringLiteral("Association of Person (AOP)"), QStringLiteral("P"), false},
        {QStringLiteral("Association of Person (Trust)"), QStringLiteral("T"), false},
        {QStringLiteral("Artificial Juridical Person"), QStringLiteral("J"), false},
        {QStringLiteral("Body of Individuals"), QStringLiteral("B"), false},
        {QStringLiteral("Individual/HUF"), QStringLiteral("Q"), false},
        {QStringLiteral("Firm"), QStringLiteral("F"), false},
    };
    return types;
}

// Compares the letter exactly, so "k" or "K " finds nothing. An empty or unknown letter gives
// nullopt, which both sets of checks read as an invalid type.
std::optional<DeductorType> deductorTypeOf(const QString& letter)
{
    for (const DeductorType& t : deductorTypes())
        if (t.letter == letter)
            return t;
    return std::nullopt;
}

// Gives nullopt when COMPANY has no row yet, which saveDeductor takes to mean that there are no
// earlier letters to keep.
std::optional<DeductorDetails> readDeductor(const db::Database& db)
{
    // The order puts the lowest ID first, the same row that writeDeductor picks with MIN(ID). If
    // the two differed, a save would change one row and the next read would show another.
    const auto r = db.row(QStringLiteral("SELECT * FROM COMPANY ORDER BY ID"));
    if (!r)
        return std::nullopt;
    DeductorDetails d;
    d.companyName = text(*r, "COMPANY_NAME");
    d.compName = text(*r, "COMP_NAME");
    d.panNo = text(*r, "PAN_NO");
    d.tanNo = text(*r, "TAN_NO");
    d.gstnNo = text(*r, "GSTN_NO");
    d.deductorType = text(*r, "DEDUCTOR_TYPE");
    d.branchDivision = text(*r, "BRANCH_DIVISION");
    // The columns are numbered from 1 and the arrays from 0: ADD1 goes to add[0] and ADD5 to
    // add[4], and the PERSON_ADD columns follow the same pattern.
    for (int i = 0; i < 5; ++i) {
        d.add[i] = r->value(QStringLiteral("ADD%1").arg(i + 1)).toString();
        d.personAdd[i] = r->value(QStringLiteral("PERSON_ADD%1").arg(i + 1)).toString();
    }
    // toInt turns NULL or text that is no number into 0, the value that both sets of checks treat
    // as no state chosen.
    d.state = r->value(QStringLiteral("STATE")).toInt();
    d.pinNo = text(*r, "PIN_NO");
    d.stdNo = text(*r, "STD_NO");
    d.phone = text(*r, "PHONE");
    d.email = text(*r, "EMAIL");
    d.addChange = text(*r, "ADD_CHANGE");
    d.tdsCircle = text(*r, "TDS_CIRCLE");
    d.person = text(*r, "PERSON");
    d.desig = text(*r, "DESIG");
    d.fatherName = text(*r, "FATHER_NAME");
    d.place = text(*r, "PLACE");
    d.personState = r->value(QStringLiteral("PERSON_STATE")).toInt();
    d.personPinNo = text(*r, "PERSON_PIN_NO");
    d.personStdNo = text(*r, "PERSON_STD_NO");
    d.personPhone = text(*r, "PERSON_PHONE");
    d.personEmail = text(*r, "PERSON_EMAIL");
    d.personMobile = text(*r, "PERSON_MOBILE");
    d.personPanNo = text(*r, "PERSON_PAN_NO");
    d.personAddChange = text(*r, "PERSON_ADD_CHANGE");
    d.sectionCode = text(*r, "SECTION_CODE");
    d.paoCode = text(*r, "PAO_CODE");
    d.ddoCode = text(*r, "DDO_CODE");
    d.paoReg = text(*r, "PAO_REG");
    d.ddoReg = text(*r, "DDO_REG");
    d.ministryName = text(*r, "MINISTRY_NAME");
    d.ministryNameOth = text(*r, "MINISTRY_NAME_OTH");
    d.citCity = text(*r, "CIT_CITY");
    d.citPin = text(*r, "CIT_PIN");
    d.citAddress = text(*r, "CIT_ADDRESS");
    // QUARTER_NO and CREATE_DATE are read here but are not among the columns writeDeductor
    // updates, so changing these two members and saving leaves the stored values as they were.
    d.quarterNo = text(*r, "QUARTER_NO");
    d.createDate = r->value(QStringLiteral("CREATE_DATE")).toDate();
    d.fdate = r->value(QStringLiteral("FDATE")).toDate();
    d.tdate = r->value(QStringLiteral("TDATE")).toDate();
    return d;
}

// Creates the row if there is none, then updates it in full, so every listed column is overwritten
// with what d holds. It runs no checks and opens no transaction; saveDeductor does both around it,
// which keeps a first insert and its update together.
void writeDeductor(const db::Database& db, const DeductorDetails& d)
{
    // MIN over an empty table still answers, but with NULL. That is the sign that the row must be
    // inserted first; the insert gives only the company name, and the id it returns leads the
    // update below to the new row.
    QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM COMPANY"));
    if (id.isNull() || !id.isValid())
        id = db.insert(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME) VALUES (?)"),
                       {d.companyName.isNull() ? QStringLiteral("") : d.companyName});
    // The placeholders are filled by position, so this column order and the order of params must
    // change together. It is not the order of the struct: FATHER_NAME stands between ADD2 and
    // ADD3, EMAIL comes before PHONE, and PERSON_STATE comes before STATE. Swapping two values of
    // the same type would raise no error and would simply store them in each other's column.
    const QString sql = QStringLiteral(
                "UPDATE COMPANY SET COMP_NAME = ?, COMPANY_NAME = ?, PAN_NO = ?, TAN_NO = ?, ADD1 = ?, ADD2 = ?, FATHER_NAME = ?, ADD3 = ?, "
                "ADD4 = ?, ADD5 = ?, PLACE = ?, BRANCH_DIVISION = ?, TDS_CIRCLE = ?, PIN_NO = ?, STD_NO = ?, EMAIL = ?, PHONE = ?, "
                "MINISTRY_NAME_OTH = ?, DEDUCTOR_TYPE = ?, PAO_CODE = ?, DDO_CODE = ?, MINISTRY_NAME = ?, PAO_REG = ?, DDO_REG = ?, "
                "SECTION_CODE = ?, PERSON = ?, DESIG = ?, PERSON_ADD1 = ?, PERSON_ADD2 = ?, PERSON_ADD3 = ?, PERSON_ADD4 = ?, PERSON_ADD5 = ?, "
                "PERSON_PIN_NO = ?, PERSON_STD_NO = ?, PERSON_EMAIL = ?, PERSON_PHONE = ?, PERSON_MOBILE = ?, PERSON_PAN_NO = ?, "
                "ADD_CHANGE = ?, PERSON_ADD_CHANGE = ?, PERSON_STATE = ?, STATE = ?, FDATE = ?, TDATE = ?, CIT_CITY = ?, CIT_PIN = ?, "
                "CIT_ADDRESS = ?, GSTN_NO = ? WHERE ID = ?");
    // Both address-change flags are stored as "Y" or "N": anything other than exactly "Y",
    // including an empty flag, becomes "N". The id comes last because it belongs to the WHERE
    // clause.
    db::Params params{d.compName, d.companyName, d.panNo, d.tanNo, d.add[0], d.add[1], d.fatherName, d.add[2], d.add[3], d.add[4], d.place,
             d.branchDivision, d.tdsCircle, d.pinNo, d.stdNo, d.email, d.phone, d.ministryNameOth, d.deductorType, d.paoCode, d.ddoCode,
             d.ministryName, d.paoReg, d.ddoReg, d.sectionCode, d.person, d.desig, d.personAdd[0], d.personAdd[1], d.personAdd[2],
             d.personAdd[3], d.personAdd[4], d.personPinNo, d.personStdNo, d.personEmail, d.personPhone, d.personMobile, d.personPanNo,
             d.addChange == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"),
             d.personAddChange == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"), d.personState, d.state,
             db::dateParam(d.fdate), db::dateParam(d.tdate), d.citCity, d.citPin, d.citAddress, d.gstnNo, id};
    // Text columns are NOT NULL: a text never typed is stored empty.
    for (QVariant& v : params)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    db.exec(sql, params);
}

// Returns the refusal and leaves the database untouched when a check fails, and nullopt once the
// record is committed. The details are taken by value, so the name, dates and letters filled in
// here do not reach the caller's copy.
std::optional<SaveRefusal> saveDeductor(const db::Database& db, DeductorDetails d, const QString& printedName, const QDate& fyStart,
                                        const QDate& fyEnd)
{
    // The checks come before the stored letters are merged in, so they judge what was entered: a
    // government deductor with an empty PAO code is refused even if the stored row has one.
    if (auto refusal = checkForSave(d))
        return refusal;
    // The printed name and the year's dates replace whatever the caller put in these members;
    // checkForSave looks at none of the three.
    d.compName = printedName;
    d.fdate = fyStart;
    d.tdate = fyEnd;
    // The read of the stored letters and the write that uses them share one transaction, so the
    // letters kept are those of the row being updated.
    db::Transaction t(db);
    // This matters chiefly for non-government types, whose PAO, DDO, ministry and register letters
    // may be empty. If "A" is stored as the PAO code and the form sends none, "A" is written back,
    // whereas the plain update would have blanked it.
    if (const auto stored = readDeductor(db)) {
        // A list left without a choice leaves its column as it is.
        for (QString DeductorDetails::*letter : {&DeductorDetails::deductorType, &DeductorDetails::paoCode, &DeductorDetails::ddoCode,
                                                  &DeductorDetails::ministryName, &DeductorDetails::paoReg, &DeductorDetails::ddoReg})
            if ((d.*letter).isEmpty())
                d.*letter = (*stored).*letter;
    }
    writeDeductor(db, d);
    t.commit();
    return std::nullopt;
}

// There is no WHERE clause, so each row of COMPANY gets the new dates; with an empty table nothing
// happens and no row is created.
void stampFinancialYear(const db::Database& db, const QDate& fyStart, const QDate& fyEnd)
{
    db.exec(QStringLiteral("UPDATE COMPANY SET FDATE = ?, TDATE = ?"), {db::dateParam(fyStart), db::dateParam(fyEnd)});
}

// Keeps the order in which statesOn gives the states for that day and carries over just the code
// and the name.
QList<StateChoice> stateChoices(const LayoutSet& layouts, const QDate& day)
{
    QList<StateChoice> out;
    for (const StateCode& s : statesOn(layouts, day))
        out.append({s.code, s.name});
    return out;
}

// The four lists differ in captions, order and letters, so a position in one means nothing in
// another: "G" is at index 4 for the PAO code but at 2 for the ministry name. The ministry list
// has no "S" and the registration list no "E".
const QList<GovernmentChoice>& governmentChoices(GovernmentList list)
{
    static const QList<GovernmentChoice> pao = {
        {QStringLiteral("A"), QStringLiteral("central govt.")}, {QStringLiteral("S"), QStringLiteral("State Govt.")},
        {QStringLiteral("D"), QStringLiteral("Statutory body - Central Govt.")}, {QStringLiteral("E"), QStringLiteral("Statutory body - State Govt.")},
        {QStringLiteral("G"), QStringLiteral("Autonomous body - Central Govt.")}, {QStringLiteral("H"), QStringLiteral("Autonomous body - State Govt.")},
        {QStringLiteral("L"), QStringLiteral("Local Authority - Central Govt.")}, {QStringLiteral("N"), QStringLiteral("Local Authority - State Govt.")}};
    static const QList<GovernmentChoice> ddo = {
        {QStringLiteral("A"), QStringLiteral("Central Government")}, {QStringLiteral("S"), QStringLiteral("State Government")},
        {QStringLiteral("D"), QStringLiteral("Statutory body - Central Govt.")}, {QStringLiteral("E"), QStringLiteral("Statutory body - State Govt.")},
        {QStringLiteral("G"), QStringLiteral("Autonomous body - Central Govt.")}, {QStringLiteral("H"), QStringLiteral("Autonomous body - State Govt.")},
        {QStringLiteral("L"), QStringLiteral("Local Authority -Central Govt.")}, {QStringLiteral("N"), QStringLiteral("Local Authority - State Govt.")}};
    static const QList<GovernmentChoice> ministry = {
        {QStringLiteral("A"), QStringLiteral("Central Govt.")}, {QStringLiteral("D"), QStringLiteral("Statutory body - Central Govt.")},
        {QStringLiteral("G"), QStringLiteral("Autonomous body - Central Govt.")}, {QStringLiteral("E"), QStringLiteral("Statutory body - State Govt.")},
        {QStringLiteral("H"), QStringLiteral("Autonomous body - State Govt.")}, {QStringLiteral("L"), QStringLiteral("Local Authority - Central Govt.")},
        {QStringLiteral("N"), QStringLiteral("Local Authority -State Govt.")}};
    static const QList<GovernmentChoice> registration = {
        {QStringLiteral("A"), QStringLiteral("Central Govt.")}, {QStringLiteral("S"), QStringLiteral("State Govt.")},
        {QStringLiteral("D"), QStringLiteral("Statutory Body - Central Govt.")}, {QStringLiteral("G"), QStringLiteral("Autonomous body - Central Govt.")},
        {QStringLiteral("H"), QStringLiteral("Autonomous body - State Govt.")}, {QStringLiteral("L"), QStringLiteral("Local Authority - Central Govt.")},
        {QStringLiteral("N"), QStringLiteral("Local Authority - State  Govt.")}};
    // Registration leaves the switch and takes the return below it, so the function also returns a
    // list for a value outside the enumeration.
    switch (list) {
    case GovernmentList::PaoCode: return pao;
    case GovernmentList::DdoCode: return ddo;
    case GovernmentList::MinistryName: return ministry;
    case GovernmentList::Registration: break;
    }
    return registration;
}

// Gives the position of a stored letter in the list, or -1 when the letter is empty or the list
// lacks it, as with "S" for the ministry name.
int governmentChoiceIndex(GovernmentList list, const QString& letter)
{
    // The registration list has no entry for "E", so that letter is shown as "D", at index 2.
    // Without this step it would give -1. For the other lists the letter is looked up unchanged.
    const QString shown = list == GovernmentList::Registration && letter == QLatin1String("E") ? QStringLiteral("D") : letter;
    const QList<GovernmentChoice>& choices = governmentChoices(list);
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].letter == shown)
            return i;
    return -1;
}

// The number of a ministry is its position in the array, counted from 1: Agriculture is 1, Finance
// 11 and the last name 57. Inserting, removing or reordering names would shift the numbers of
// those that follow.
const QList<std::pair<int, QString>>& ministries()
{
    static const QList<std::pair<int, QString>> list = [] {
        const char* const names[] = {
            "Agriculture", "Atomic Energy", "Fertilizers", "Chemicals and Petrochemicals", "Civil Aviation and Tourism", "Coal",
            "Consumer Affairs, Food and Public Distribution", "Commerce and Textiles", "Environment and Forests and Ministry of Earth Science",
            "External Affairs and Overseas Indian Affairs", "Finance", "Central Board of Direct Taxes", "Central Board of Excise and Customs",
            "Contoller of Aid Accounts and Audit", "Central Pension Accounting Office", "Food Processing Industries", "Health and Family Welfare",
            "Home Affairs and Development of North Eastern Region", "Human Resource Development", "Industry", "Information and Broadcasting",
            "Telecommunication and Information Technology", "Labour", "Law and Justice and Company Affairs",
            "Personnel, Public Grievances and Pensions", "Petroleum and Natural Gas", "Plannning, Statistics and Programme Implementation", "Power",
            "New and Renewable Energy", "Rural Development and Panchayati Raj", "Science And Technology", "Space", "Steel", "Mines",
            "Social Justice and Empowerment", "Tribal Affairs", "D/o Commerce (Supply Division)", "Shipping and Road Transport and Highways",
            "Urban Development, Urban Employment and Poverty Alleviation", "Water Resources", "President's Secretariat", "Lok Sabha Secretariat",
            "Rajya Sabha secretariat", "Election Commission", "Ministry of Defence (Controller General of Defence Accounts)", "Ministry of Railways",
            "Department of Posts", "Department of Telecommunications", "Andaman and Nicobar Islands Administration", "Chandigarh Administration",
            "Dadra and Nagar Haveli", "Goa, Daman and Diu", "Lakshadweep", "Pondicherry Administration", "Pay and Accounts Officers (Audit)",
            "Ministry of Non-conventional energy sources ", "Government Of NCT of Delhi"};
        QList<std::pair<int, QString>> out;
        int n = 0;
        for (const char* name : names)
            out.append({++n, QString::fromLatin1(name)});
        // "Others" has the fixed number 99 instead of the next one, 58, so it is added apart from
        // the loop.
        out.append({99, QStringLiteral("Others")});
        return out;
    }();
    return list;
}

// Wants exactly five capital letters, four digits and one capital letter. Small letters,
// surrounding spaces and empty text fail, so a caller for whom the PAN is optional must test for
// empty first.
bool isValidPan(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    return re.match(text).hasMatch();
}

// Tests a single box by its name and returns the message to show, or nullopt when the text is
// accepted or the box has no rule here. An empty PAN gets the message; an empty phone or mobile
// number passes.
std::optional<QString> leavingCheck(const QString& box, const QString& text)
{
    // The message is wrapped in an optional explicitly because nullopt and a plain QString have no
    // common type for the conditional operator.
    if (box == QLatin1String("MPAN_NO") || box == QLatin1String("MPERSON_PAN_NO"))
        return isValidPan(text) ? std::nullopt : std::optional<QString>(QStringLiteral("Invalid PAN No..."));
    if (box == QLatin1String("MPHONE") || box == QLatin1String("MPERSON_PHONE") || box == QLatin1String("MPERSON_MOBILE"))
        return text.isEmpty() || isNumber(text) ? std::nullopt : std::optional<QString>(QStringLiteral("Only Numeric Value is Allowed..."));
    return std::nullopt;
}

// Offers the sections marked as listed for the year, in table order; a year without form names
// gives an empty list.
QList<SectionChoice> sectionCodeChoices(const QDate& fyStart)
{
    QList<SectionChoice> out;
    if (const auto names = taxFormNames(fyStart))
        for (const SalarySection& s : names->salarySections)
            if (s.listed)
                out.append({s.code, s.text});
    return out;
}

// Finds which entry of sectionCodeChoices a stored code stands for in the given year. The code is
// first translated by the year's names and then accepted only if it is a listed section; otherwise
// the result is empty, as it is for a year without names.
QString sectionCodeChoice(const QString& stored, const QDate& fyStart)
{
    const auto names = taxFormNames(fyStart);
    if (!names)
        return {};
    const QString code = names->salarySectionCode(stored);
    for (const SalarySection& s : names->salarySections)
        if (s.listed && s.code == code)
            return code;
    return {};
}

// Returns the first problem found, with the name of its box, or nullopt when the record may be
// saved. The order of the tests is therefore the order in which a user meets the messages: TAN,
// required fields, government fields, PANs, then phone numbers.
std::optional<SaveRefusal> checkForSave(const DeductorDetails& d)
{
    auto blank = [](const QString& field, const QString& caption) {
        return SaveRefusal{field, QStringLiteral("%1 Can't Be Blank...").arg(caption)};
    };
    if (d.tanNo.trimmed().isEmpty())
        return blank(QStringLiteral("MTAN_NO"), QStringLiteral("TAN No."));
    // The blank test above trims but this one counts the text as it stands, so ten characters with
    // a space after them make eleven and are refused.
    if (d.tanNo.size() != 10)
        return SaveRefusal{QStringLiteral("MTAN_NO"), QStringLiteral("Tan No. Length Should 10 Character")};
    // Each entry pairs a value with "box|caption". A null pointer marks the two state codes, which
    // are integers and cannot be tested as text; the loop tells them apart by the box name.
    const std::pair<const QString*, const char*> required[] = {
        {&d.add[0], "MADD1|Address Line1"},         {nullptr, "MSTATE|Deductor State"},
        {&d.pinNo, "MPIN_NO|Deductor PIN Code"},    {&d.deductorType, "MDEDUCTOR_TYPE|Deductor Type"},
        {&d.person, "MPERSON|Person Name"},         {&d.desig, "MDESIG|Person Designation"},
        {&d.personAdd[0], "MPERSON_ADD1|Person Address Line1"}, {nullptr, "MPERSON_STATE|Person State"},
        {&d.personPinNo, "MPERSON_PIN_NO|Person Pin Code"}, {&d.personPanNo, "MPERSON_PAN_NO|Person Pan No"},
        {&d.sectionCode, "MSECTION_CODE|Section Code"},
    };
    for (const auto& [value, spec] : required) {
        // "MADD1|Address Line1" splits into the box MADD1 and the message "Address Line1 Can't Be
        // Blank...".
        const QStringList parts = QString::fromLatin1(spec).split(QLatin1Char('|'));
        const bool empty = value ? value->trimmed().isEmpty()
                                 : (parts[0] == QLatin1String("MSTATE") ? d.state == 0 : d.personState == 0);
        if (empty)
            return blank(parts[0], parts[1]);
        // A letter that is filled in but unknown, such as "X", is refused with the same message as
        // an empty one. The government test after the loop relies on this.
        if (parts[0] == QLatin1String("MDEDUCTOR_TYPE") && !deductorTypeOf(d.deductorType))
            return blank(parts[0], parts[1]);
    }
    // The optional surely holds a type here, because the loop has already returned for an empty or
    // unknown letter. Moving this line above the loop, or dropping the type test there, would
    // dereference an empty optional.
    const bool government = deductorTypeOf(d.deductorType)->government;
    if (government) {
        const std::pair<const QString*, const char*> gov[] = {
            {&d.paoCode, "MPAO_CODE|PAO Code"}, {&d.ministryName, "MMINISTRY_NAME|Ministry Name"},
            {&d.paoReg, "MPAO_REG|PAO Register"}, {&d.ddoReg, "MDDO_REG|DDO Register"}};
        for (const auto& [value, spec] : gov) {
            const QStringList parts = QString::fromLatin1(spec).split(QLatin1Char('|'));
            if (value->trimmed().isEmpty())
                return blank(parts[0], parts[1]);
        }
    }
    // The company's PAN may be left empty but must be well formed once given. The person's PAN
    // below has no such exception, being one of the required fields.
    if (!d.panNo.isEmpty() && !isValidPan(d.panNo))
        return SaveRefusal{QStringLiteral("MPAN_NO"), QStringLiteral("Invalid PAN No...")};
    if (!isValidPan(d.personPanNo))
        return SaveRefusal{QStringLiteral("MPERSON_PAN_NO"), QStringLiteral("Invalid PAN No...")};
    const std::pair<const QString*, const char*> numbers[] = {
        {&d.phone, "MPHONE"}, {&d.personPhone, "MPERSON_PHONE"}, {&d.personMobile, "MPERSON_MOBILE"}};
    for (const auto& [value, field] : numbers)
        if (!value->isEmpty() && !isNumber(*value))
            return SaveRefusal{QString::fromLatin1(field), QStringLiteral("Only Numeric Value is Allowed...")};
    // PERSON_MOBILE holds ten characters: a longer number is refused here rather than cut or
    // refused by one back end and kept by the other.
    if (d.personMobile.size() > 10)
        return SaveRefusal{QStringLiteral("MPERSON_MOBILE"), QStringLiteral("Only Numeric Value is Allowed...")};
    return std::nullopt;
}

// Returns the findings in the order tested, and an empty list when there are none. Nothing stops
// early, so one call reports each failing field with its remark and the value that failed. The
// record is not changed.
QList<CheckFinding> deductorChecks(const DeductorDetails& d, const QString& quarterCode)
{
    QList<CheckFinding> out;
    auto fail = [&](const char* name, const QString& remark, const QString& value) {
        out.append({QString::fromLatin1(name), remark, value});
    };
    // Up to 25 characters pass, and 26 give the length remark. It is called for the first address
    // line of the company and of the person; the other lines are not tested here.
    auto address = [&](const char* name, const QString& value) {
        if (value.size() > 25)
            fail(name, QStringLiteral(" Address Length Should be 25"), value);
        else if (value.isEmpty())
            fail(name, QStringLiteral(" Address Line1 Can't Be Blank"), value);
    };
    // Exactly six characters that read as a number: "110001" passes, while "11001" and an empty
    // code are reported.
    auto pin = [&](const char* name, const QString& value) {
        if (value.size() != 6 || !isNumber(value))
            fail(name, QStringLiteral("Pin Code Should Numeric 6 Digit"), value);
    };
    // Optional, unlike the PIN code: empty passes, and so does "01234", since the length is
    // counted on the text and a leading zero takes a place. The phone test below works alike with
    // a limit of ten.
    auto stdCode = [&](const char* name, const QString& value) {
        if (!value.isEmpty() && (value.size() > 5 || !isNumber(value)))
            fail(name, QStringLiteral("Std Code Should Numeric Maximum 5 Digit"), value);
    };
    auto phone = [&](const char* name, const QString& value) {
        if (!value.isEmpty() && (value.size() > 10 || !isNumber(value)))
            fail(name, QStringLiteral("Phone No. Should Numeric Maximum 10 Digit"), value);
    };
    if (d.tanNo.size() != 10)
        fail("Company TAN No.", QStringLiteral("Tan No. Length Should 10"), d.tanNo);
    // Just the length is tested here, not the pattern that isValidPan demands; the finding shows
    // the PAN in capitals.
    const QString pan = d.panNo.toUpper();
    if (!pan.isEmpty() && pan.size() != 10)
        fail("Company PAN No.", QStringLiteral("Length Should 10"), pan);
    static const QStringList quarters = {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")};
    // The comparison is exact, so "q1" or "1" is reported along with an empty quarter.
    if (!quarters.contains(quarterCode))
        fail("Quarter No.", QStringLiteral("Should Q1/Q2/Q3/Q4"), quarterCode);
    if (d.companyName.size() > 75)
        fail("Company Name", QStringLiteral("Length is More Than 75 Character Should be less than 75"), d.companyName);
    address("Company Address Line1", d.add[0]);
    // The code is an integer, so the finding carries the text "0" as its value.
    if (d.state == 0)
        fail("Company State Code", QStringLiteral("State Code Can't Be Zero"), QStringLiteral("0"));
    pin("Company PIN No.", d.pinNo);
    stdCode("Company STD Code", d.stdNo);
    phone("Company Phone No.", d.phone);
    // writeDeductor stores nothing but "Y" or "N" in this column, so a row it has saved passes; an
    // empty flag that came into the table another way is reported.
    if (d.addChange != QLatin1String("Y") && d.addChange != QLatin1String("N"))
        fail("Company Address Changed Since Last Return", QStringLiteral("Company Address Changed Should Y/N"), d.addChange);
    // The current layouts take the deductor category letter itself.
    if (!deductorTypeOf(d.deductorType))
        fail("Company/Deductor Type", QStringLiteral("Deductor Type Should Be One Of A/S/D/E/G/H/L/N/K/M/P/T/J/B/Q/F"), d.deductorType);
    // One remark covers both cases, and the value shown with it tells whether the name was missing
    // or longer than 75 characters. The designation below is tested likewise with a limit of 20.
    if (d.person.isEmpty() || d.person.size() > 75)
        fail("Company Person", QStringLiteral("Company Person Name Should Maximum 75 Character and Can't Be Blank"), d.person);
    if (d.desig.isEmpty() || d.desig.size() > 20)
        fail("Company Person Designation", QStringLiteral("Company Person Designation Should Maximum 20 Character and Can't Be Blank"),
             d.desig);
    address("Company Person Address Line1", d.personAdd[0]);
    if (d.personState == 0)
        fail("Company Person State Code", QStringLiteral("State Code Can't Be Zero"), QStringLiteral("0"));
    pin("Company Person PIN No.", d.personPinNo);
    stdCode("Company Person STD Code", d.personStdNo);
    phone("Company Person Phone No.", d.personPhone);
    if (d.personAddChange != QLatin1String("Y") && d.personAddChange != QLatin1String("N"))
        fail("Company Person Address Changed Since Last Return", QStringLiteral("Company Person Address Changed Should Y/N"),
             d.personAddChange);
    return out;
}

} // namespace zorv::tax::etds
