// TEMPORARY stand-ins for symbols of other helpers until they land on main.
// Must be deleted before the final commit.
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ScriptedDialogs.h"
#include "hostdb/HostDb.h"

namespace kel::db {
DataSet::DataSet() = default;
DataSet::~DataSet() = default;
// An index outside the field list throws instead of yielding a field.
Field& DataSet::Fields(int i) { return *m_fields.at(i); }
// Ignores case and returns the first match, or null when there is none; FieldByName turns that
// null into a DbError.
Field* DataSet::FindField(const QString& name)
{
    for (auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}
Field& DataSet::FieldByName(const QString& name)
{
    Field* f = FindField(name);
    if (!f)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return *f;
}
// The Field setters and Clear all go through setFieldValue, so with this version in use each write
// throws.
void DataSet::setFieldValue(int, const QVariant&) { throw DbError("read-only dataset"); }
void DataSet::setFieldDefs(const QList<FieldDef>& defs)
{
    m_defs = defs;
    // The earlier Field objects are destroyed here, so a reference or pointer obtained from Fields
    // or FindField must not be kept across this call.
    m_fields.clear();
    for (int i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i));
}
// A field stores only its owner and position and reads the definition from the owner's list. The
// two setters below change that same list, so DataSet and Field see one state.
const FieldDef& Field::def() const { return m_owner->m_defs.at(m_index); }
void Field::setProviderFlags(int flags) { m_owner->m_defs[m_index].providerFlags = flags; }
void Field::setRequired(bool r) { m_owner->m_defs[m_index].required = r; }
bool Field::IsNull() const { return Value().isNull(); }
QVariant Field::Value() const { return m_owner->fieldValue(m_index); }
QString Field::AsString() const { return variantAsString(Value()); }
double Field::AsFloat() const { return variantAsFloat(Value(), FieldName()); }
// Converted in 64 bits first and then narrowed to int; AsLargeInt gives the value whole.
int Field::AsInteger() const { return int(variantAsLargeInt(Value(), FieldName())); }
qint64 Field::AsLargeInt() const { return variantAsLargeInt(Value(), FieldName()); }
QDateTime Field::AsDateTime() const { return variantAsDateTime(Value(), FieldName()); }
bool Field::AsBoolean() const { return Value().toBool(); }
QByteArray Field::AsBytes() const { return Value().toByteArray(); }
QVariant Field::OldValue() const { return m_owner->fieldOldValue(m_index); }
QVariant Field::NewValue() const { return m_owner->fieldNewValue(m_index); }
QVariant Field::CurValue() const { return m_owner->fieldCurValue(m_index); }
void Field::setValue(const QVariant& v) { m_owner->setFieldValue(m_index, v); }
void Field::setAsString(const QString& v) { m_owner->setFieldValue(m_index, v); }
void Field::setAsFloat(double v) { m_owner->setFieldValue(m_index, v); }
void Field::setAsInteger(qint64 v) { m_owner->setFieldValue(m_index, v); }
void Field::setAsDateTime(const QDateTime& v) { m_owner->setFieldValue(m_index, v); }
void Field::Clear() { m_owner->setFieldValue(m_index, QVariant()); }

QString variantAsString(const QVariant& v)
{
    if (v.isNull()) return {};
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0,3", and 1234.5 gives
    // "1234,5".
    if (v.typeId() == QMetaType::Double) { QString s = QString::number(v.toDouble(), 'g', 15); return s.replace('.', ','); }
    if (v.typeId() == QMetaType::QDateTime) {
        QDateTime d = v.toDateTime();
        // A time of exactly midnight counts as no time, so only the date is written.
        return d.time() == QTime(0, 0) ? d.toString("dd/MM/yyyy") : d.toString("dd/MM/yyyy hh:mm:ss");
    }
    return v.toString();
}
double variantAsFloat(const QVariant& v, const QString& what)
{
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) {
        // Comma and point both serve as the decimal sign, so "1234,5" and "1234.5" are equal.
        // Grouped digits are refused: "1.234,5" becomes "1.234.5", which does not parse. Empty
        // text throws too, whereas a null gives 0.
        bool ok; double d = v.toString().replace(',', '.').toDouble(&ok);
        if (!ok) throw ConversionError("'" + v.toString() + "' is not a valid floating point value for " + what);
        return d;
    }
    return v.toDouble();
}
qint64 variantAsLargeInt(const QVariant& v, const QString& what)
{
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) {
        // Text must be a whole number: "12" passes, while "12,0" and empty text throw.
        bool ok; qint64 d = v.toString().toLongLong(&ok);
        if (!ok) throw ConversionError("'" + v.toString() + "' is not a valid integer value for " + what);
        return d;
    }
    return v.toLongLong();
}
QDateTime variantAsDateTime(const QVariant& v, const QString& what)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QString) {
        // Only a bare date is accepted as text, and it yields midnight of that day; a text with a
        // time part throws.
        QDateTime d = QDateTime::fromString(v.toString(), "dd/MM/yyyy");
        if (!d.isValid()) throw ConversionError("not a date: " + what);
        return d;
    }
    return v.toDateTime();
}
} // namespace kel::db

namespace hostdb {
void installServer() {}
}

namespace kel::ui {
static std::shared_ptr<DialogService> g_service;
// Dereferences the pointer unchecked, so setDialogService must have installed a service first.
DialogService& dialogs() { return *g_service; }
void setDialogService(std::shared_ptr<DialogService> s) { g_service = std::move(s); }
// Handing this null to setDialogService leaves no service installed; guarded then swallows errors
// without a message.
std::shared_ptr<DialogService> makeQtDialogService() { return nullptr; }
// Returns true only when the handler ran to its end, which DataSetTableModel::setData passes on as
// its own result. SilentAbort is caught first and ends without a message; other standard
// exceptions are shown as an error. Anything not derived from std::exception passes through to the
// caller.
bool guarded(const std::function<void()>& handler)
{
    try { handler(); return true; }
    catch (const SilentAbort&) { return false; }
    catch (const std::exception& e) { if (g_service) g_service->messageBox("Erro", QString::fromLocal8Bit(e.what()), MsgIcon::Error, MsgButtons::OK); return false; }
}
// Records the message for later inspection and answers mrOK whatever buttons were offered.
int ScriptedDialogs::messageBox(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons)
{ shown.append(Shown{"message", caption, text, icon, buttons}); return mrOK; }
QString ScriptedDialogs::openFile(const FileDialogOptions&) { return {}; }
QString ScriptedDialogs::saveFile(const FileDialogOptions&) { return {}; }
QString ScriptedDialogs::chooseDirectory(const QString&, const QString&) { return {}; }
int ScriptedDialogs::execModal(QDialog&) { return 0; }
}

#include "core/GlobalLibrary.h"
#include "platform/ui/Mensagem.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
namespace kel::db {
struct Query::Impl {};
struct Connection::Impl {};
// The noreturn mark lets functions that return a reference, such as ParamByName and rows, consist
// of this call alone.
[[noreturn]] static void notYet() { throw DbError("db layer not merged yet"); }
// The connection is dropped here and in setConnection, so connection() answers null.
Query::Query(Connection*) {}
Query::~Query() = default;
void Query::setConnection(Connection*) {}
Connection* Query::connection() const { return nullptr; }
// Setting SQL, preparing and running throw a DbError, while Close and the cursor moves do nothing,
// so cleanup code can still run.
void Query::setSQL(const QString&) { notYet(); }
QString Query::sqlText() const { return {}; }
Param& Query::ParamByName(const QString&) { notYet(); }
void Query::Prepare() { notYet(); }
void Query::ExecSQL() { notYet(); }
int Query::RowsAffected() const { return 0; }
const QList<QVariantList>& Query::rows() const { notYet(); }
void Query::Open() { notYet(); }
void Query::Close() {}
bool Query::Active() const { return false; }
void Query::First() {}
void Query::Next() {}
void Query::Prior() {}
void Query::Last() {}
// With Bof also true this is the state of an empty result, so a loop that runs until Eof ends at
// once.
bool Query::Eof() const { return true; }
bool Query::Bof() const { return true; }
int Query::RecNo() const { return 0; }
int Query::RecordCount() const { return 0; }
QVariant Query::fieldValue(int) const { return {}; }
void Param::setValue(const QVariant& v) { m_value = v; }
Connection::Connection() {}
Connection::~Connection() = default;
void Connection::StartTransaction() { notYet(); }
void Connection::Commit() { notYet(); }
void Connection::Rollback() { notYet(); }
// Code that starts its own transaction when none is open therefore reaches StartTransaction and
// gets the DbError.
bool Connection::InTransaction() const { return false; }
}
// Starts as null and the constructor does not fill it in, so whoever creates the object must
// assign it before other code uses it.
TGlobal_Library* Global_Library = nullptr;
TGlobal_Library::TGlobal_Library(QObject* o) : QObject(o) {}
TGlobal_Library::~TGlobal_Library() = default;
// Shows nothing and answers 0 for each kind of message.
int ExibeMensagem(const QString&, TtipoMensagem) { return 0; }
void PreparaDatasetsRemessa(TF_ArquivoRemessaDetalhe&) {}
namespace hostdb {
// Creating the connection succeeds; the first statement or transaction on it throws.
std::unique_ptr<kel::db::Connection> openEmptyInMemory() { return std::make_unique<kel::db::Connection>(); }
}
namespace kel::db {
int Connection::ExecSQL(const QString&, const QVariantList&) { notYet(); }
QVariant Connection::ExecSQLScalar(const QString&, const QVariantList&) { notYet(); }
}
