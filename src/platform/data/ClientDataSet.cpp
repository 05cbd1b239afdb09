/*
 * Holds rows in memory as the client's copy of what a provider delivered, with a cursor, an edit
 * buffer and a log of changes to be applied, merged or undone later. m_store owns the records,
 * while m_view lists plain pointers to the visible ones in their order and m_pos is an index into
 * that view; a record must therefore leave the view before compact() frees it. Edit works on
 * m_editBuffer and an insert on m_pendingOwner, and Post carries either into the store. Cursor
 * moves go through scroll, which first settles an open edit. Filters and reconcile handlers read a
 * chosen record through ReadScope without moving the cursor.
 */
#include "platform/data/ClientDataSet.h"
#include <cmath>
#include "platform/data/DataSetProvider.h"
#include "platform/data/ValueCompare.h"
#include "platform/db/DbError.h"
#include "platform/text/Format.h"
#include "platform/QtInterno.h"
#include <algorithm>

namespace kel::data {

using db::DbError;
using db::FieldDef;
using db::FieldType;

// One row and its place in the change log. `orig` is filled by the first change and left alone by
// later edits, so it keeps the server's values: 10 edited to 12 and then to 15 still has 10 there.
// It stays empty for an inserted record, and an empty `orig` is read elsewhere as "the same as
// cur".
struct ClientDataSet::Record {
    QVariantList cur;          // the record's values as the client sees them
    QVariantList orig;         // the server's values, kept while the record is modified or deleted
    UpdateStatus status = usUnmodified;
    quint64 logSeq = 0;        // order in which the record entered the change log
    QVariantList server;       // after a failed apply: the server's conflicting values
    bool gone = false;         // dropped; erased from the store by compact()

    // The record's change leaves the log; its current values stay.
    void settle()
    {
        // `orig` must be emptied along with the status, because oldValues and fieldOldValue prefer
        // it to `cur` whenever it holds something.
        status = usUnmodified;
        orig.clear();
        server.clear();
        logSeq = 0;
    }
    // The record's change is dropped: an insert disappears, anything else gets
    // the server's values back.
    void undo()
    {
        // An insert is just marked, since CancelUpdates calls this while it walks m_store; the
        // caller rebuilds the view and then runs compact().
        if (status == usInserted) {
            gone = true;
        } else {
            // Copied before settle(), which empties `orig`.
            cur = orig;
            settle();
        }
    }
};

namespace {

// A changed value that is null, told apart from "unchanged" (an invalid variant).
QVariant markNull(const QVariant& v)
{
    // The replacement has a type and is therefore valid, while "unchanged" is a variant with none.
    return v.isNull() ? QVariant::fromValue(nullptr) : v;
}

// Calls f for each observer of a copy of the list (an observer may come or go
// while it is told); a short list is copied on the stack (a post tells them
// for every line of an import).
template <typename F>
void paraCadaObservador(const std::vector<DataSetObserver*>& observadores, F&& f)
{
    constexpr std::size_t kNaPilha = 8;
    // Up to eight observers need no heap allocation. Working from a copy also means that an
    // observer removed during the round is still called in it, and one added meanwhile waits for
    // the next.
    if (observadores.size() > kNaPilha) {
        const std::vector<DataSetObserver*> copia(observadores);
        for (DataSetObserver* o : copia)
            f(o);
        return;
    }
    DataSetObserver* copia[kNaPilha];
    const std::size_t n = observadores.size();
    std::copy(observadores.begin(), observadores.end(), copia);
    for (std::size_t i = 0; i < n; ++i)
        f(copia[i]);
}

} // namespace

// Reads a given record through the fields for as long as it lives, restoring the
// previous one after (also on an exception).
class ClientDataSet::ReadScope {
public:
    // Both the record and the reconciling mark are saved, so scopes can nest: a filter evaluated
    // inside a reconcile handler reads its own record and then gives the handler's back.
    ReadScope(ClientDataSet& ds, Record* r, bool reconciling = false)
        : m_ds(ds), m_prev(ds.m_readRecord), m_prevReconciling(ds.m_reconciling)
    {
        ds.m_readRecord = r;
        ds.m_reconciling = reconciling;
    }
    ~ReadScope()
    {
        m_ds.m_readRecord = m_prev;
        m_ds.m_reconciling = m_prevReconciling;
    }

private:
    ClientDataSet& m_ds;
    Record* m_prev;
    bool m_prevReconciling;
};

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    // Walks a copy, because an observer may remove itself from the list when told.
    auto observers = m_observers;
    for (auto* o : observers)
        o->dataSetDestroyed(*this);
}

// --- messages ---------------------------------------------------------------

QString ClientDataSet::errorText(const QString& message) const
{
    return Name.isEmpty() ? message : Name + QStringLiteral(": ") + message;
}

void ClientDataSet::checkActive() const
{
    if (!Active())
        throw DbError(errorText(QStringLiteral("Operação não permitida em um conjunto de dados fechado")));
}

void ClientDataSet::checkCanModify() const
{
    if (ReadOnly)
        throw DbError(errorText(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura")));
}

// --- structure ----------------------------------------------------------------

void ClientDataSet::setFields(const QList<FieldDef>& defs)
{
    // The values of a loaded record are found by field index, so new definitions under open rows
    // would no longer match them.
    if (Active())
        throw DbError(errorText(QStringLiteral("Os campos não podem ser definidos com o conjunto de dados aberto")));
    setFieldDefs(defs);
}

void ClientDataSet::CreateDataSet()
{
    if (FieldCount() == 0)
        throw DbError(errorText(QStringLiteral("Nenhum campo definido")));
    if (Active())
        Close();
    // No row list means an open dataset without records.
    openRows(nullptr);
}

void ClientDataSet::appendRow(const QVariantList& values)
{
    // A closed dataset is opened by its first row, without BeforeOpen or AfterOpen. The row enters
    // as usUnmodified, as if the server had sent it, and so does not count as a change.
    if (!Active()) {
        if (FieldCount() == 0)
            throw DbError(errorText(QStringLiteral("Nenhum campo definido")));
        clearRows();
        m_state = DataSetState::Browse;
    }
    if (m_state != DataSetState::Browse)
        throw DbError(errorText(QStringLiteral("Não é possível carregar registros durante uma edição")));
    auto rec = std::make_unique<Record>();
    rec->cur.reserve(FieldCount());
    // A short row is filled up with nulls and surplus values are ignored: with three fields, two
    // values leave the third null.
    for (int i = 0; i < FieldCount(); ++i)
        rec->cur.append(coerce(i, i < values.size() ? values[i] : QVariant()));
    Record* r = rec.get();
    m_store.push_back(std::move(rec));
    if (passesFilter(r)) {
        // The new record may land before the current one and shift it, so the position is looked
        // up again by pointer: a cursor at 2 moves to 3 when the row goes in at 0. With an index,
        // upper_bound places it after those with an equal key.
        Record* keep = current();
        if (m_indexFields.empty())
            m_view.push_back(r);
        else
            m_view.insert(std::upper_bound(m_view.begin(), m_view.end(), r,
                                           [this](const Record* a, const Record* b) { return compareByIndex(a, b) < 0; }),
                          r);
        if (keep)
            m_pos = int(std::find(m_view.begin(), m_view.end(), keep) - m_view.begin());
        else {
            // There was no current record, so the cursor goes to the first row of the view.
            m_pos = 0;
            m_bof = m_eof = false;
        }
    }
    notifyDataSetChanged();
}

namespace {

// The kinds that are no pointer: a value of one is null only when made so
// (QVariant's own mark), so a write of one needs no further null test.
bool valorDeTipoSimples(int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// Whether a value of this type is what a field of this kind keeps.
bool guardaComoEsta(FieldType tipo, int typeId)
{
    switch (tipo) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        return typeId == QMetaType::LongLong;
    case FieldType::Float:
        return typeId == QMetaType::Double;
    case FieldType::String:
    case FieldType::Memo:
        return typeId == QMetaType::QString;
    case FieldType::Blob:
        return typeId == QMetaType::QByteArray;
    case FieldType::DateTime:
        return typeId == QMetaType::QDateTime;
    // Boolean and Unknown fields end here, which sends their values through coerce.
    default:
        return false;
    }
}

} // namespace

QVariant ClientDataSet::coerce(int fieldIndex, const QVariant& v) const
{
    // Gives each kind of field one stored form: qint64 for the integers, double, QString,
    // QDateTime, QByteArray or bool, and an empty variant for any null. Comparisons between
    // records rely on meeting the same type on both sides.
    if (v.isNull())
        return QVariant();
    const FieldDef& def = fieldDefs().at(fieldIndex);
    switch (def.type) {
    case FieldType::Boolean:
        // Surrounding blanks and letter case do not matter for the words: " TRUE " and "1" give
        // true, "False" and "0" give false. Other text, an empty one included, throws.
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
                return false;
            throw db::ConversionError(QStringLiteral("'%1' não é um valor lógico válido para o campo '%2'").arg(s, def.name));
        }
        return v.toBool();
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        if (v.typeId() == QMetaType::LongLong)
            return v;   // already what the field keeps
        // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
        if (v.typeId() == QMetaType::Double)   // rounded to the nearest, ties to even, as any float read as an integer
            return QVariant::fromValue<qint64>(qint64(std::nearbyint(*static_cast<const double*>(v.constData()))));
        return QVariant::fromValue<qint64>(db::variantAsLargeInt(v, def.name));
    case FieldType::Float:
        if (v.typeId() == QMetaType::Double)
            return v;
        return db::variantAsFloat(v, def.name);
    case FieldType::String:
    case FieldType::Memo:
        return v.typeId() == QMetaType::QString ? v : QVariant(db::variantAsString(v));
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return kel::text::MakeDateTime(v.toDate());
        return db::variantAsDateTime(v, def.name);
    case FieldType::Blob:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toByteArray());
    case FieldType::Unknown:
        break;
    }
    return v;
}

// --- open / close -------------------------------------------------------------

void ClientDataSet::Open()
{
    if (Active())
        return;
    // Fired before CommandText is read, so a handler can still set the command.
    fire(BeforeOpen);
    if (m_provider) {
        QList<FieldDef> defs;
        QList<QVariantList> rows;
        bool more = false;
        m_provider->getRecords(CommandText, defs, rows, PacketRecords, &more);
        // The definitions come first, as openRows converts each value by the kind of its field.
        loadDefs(defs);
        openRows(&rows);
        // Set after openRows, whose clearRows puts this mark back to false.
        m_moreRows = more;
    } else {
        if (FieldCount() == 0)
            throw DbError(errorText(QStringLiteral("Provedor de dados ausente")));
        openRows(nullptr);
    }
}

void ClientDataSet::loadDefs(const QList<FieldDef>& defs)
{
    // Fields defined before (by the program or by an earlier open) keep the
    // marks the program gave them.
    QList<FieldDef> merged = defs;
    const QList<FieldDef>& before = fieldDefs();
    for (FieldDef& d : merged) {
        for (const FieldDef& b : before) {
            if (b.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                // These three marks alone are carried over; the name and the type come from the
                // new definitions, so a column whose type changed is converted by its new type.
                d.providerFlags = b.providerFlags;
                d.required = b.required;
                d.readOnly = b.readOnly;
                break;
            }
        }
    }
    setFieldDefs(merged);
}

void ClientDataSet::openRows(const QList<QVariantList>* rows)
{
    clearRows();
    if (rows) {
        m_store.reserve(rows->size());
        for (const QVariantList& values : *rows) {
            auto rec = std::make_unique<Record>();
            rec->cur.reserve(FieldCount());
            for (int i = 0; i < FieldCount(); ++i)
                rec->cur.append(coerce(i, i < values.size() ? values[i] : QVariant()));
            m_store.push_back(std::move(rec));
        }
    }
    // Assigned directly and not through setState, which would notify at once: observers are to
    // hear of the new state when the view and the cursor are ready.
    m_state = DataSetState::Browse;
    rebuildView(nullptr);
    positionFirst();
    notifyState();
    notifyDataSetChanged();
    notifyScrolled();
    fire(AfterOpen);
    // An empty dataset has no record to arrive at, so it fires no scroll event.
    if (!IsEmpty())
        fire(AfterScroll);
}

void ClientDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    // An open edit is discarded, not posted, and logged changes go with the store. The field
    // definitions stay, so CreateDataSet or appendRow can open the dataset again.
    clearRows();
    m_editBuffer.clear();
    m_modified = false;
    setState(DataSetState::Inactive);
    notifyDataSetChanged();
    fire(AfterClose);
}

int ClientDataSet::GetNextPacket()
{
    // Returns how many rows were added; 0 stands for closed, nothing more to fetch, no provider or
    // an empty packet.
    if (!Active() || !m_moreRows || !m_provider)
        return 0;
    const QList<QVariantList> rows = m_provider->nextPacket(PacketRecords, &m_moreRows);
    if (rows.isEmpty())
        return 0;
    // The whole packet is converted here before the view or the store is touched, so a value that
    // coerce refuses leaves both as they were.
    std::vector<std::unique_ptr<Record>> records;
    records.reserve(rows.size());
    for (const QVariantList& values : rows) {
        auto rec = std::make_unique<Record>();
        rec->cur.reserve(FieldCount());
        for (int i = 0; i < FieldCount(); ++i)
            rec->cur.append(coerce(i, i < values.size() ? values[i] : QVariant()));
        records.push_back(std::move(rec));
    }
    // Without a filter or an index (which fetch every row first) the new rows
    // join the end of the view; a record being inserted stays last.
    const int first = int(m_view.size()) - (m_pending ? 1 : 0);
    // Observers get the first index and the count before the rows go in. With ten entries in the
    // view, the last of them a pending insert, `first` is 9 and that insert stays behind the new
    // rows.
    const int count = int(records.size());
    if (m_disableCount == 0)
        for (auto* o : std::vector<DataSetObserver*>(m_observers))
            o->rowsAboutToBeAppended(*this, first, count);
    for (auto& rec : records) {
        m_view.insert(m_view.begin() + (int(m_view.size()) - (m_pending ? 1 : 0)), rec.get());
        m_store.push_back(std::move(rec));
    }
    // The cursor had run past the last row known so far; a row now follows it, so it is no longer
    // at the end.
    if (m_pos >= 0 && m_eof && m_view.size() > size_t(m_pos + 1))
        m_eof = false;
    if (m_disableCount == 0)
        for (auto* o : std::vector<DataSetObserver*>(m_observers))
            o->rowsAppended(*this);
    return count;
}

void ClientDataSet::fetchAllRows()
{
    // The test on the count ends the loop when a packet brings nothing, even if the provider still
    // says there is more.
    while (m_moreRows && GetNextPacket() > 0) {
    }
}

void ClientDataSet::clearRows()
{
    // Brings rows and cursor to the empty state: position -1, both ends true. The view is emptied
    // before the store because it points into it. The state and the edit buffer are left to the
    // caller.
    m_moreRows = false;
    m_view.clear();
    m_store.clear();
    m_pendingOwner.reset();
    m_pending = nullptr;
    m_pos = -1;
    m_bof = m_eof = true;
}

void ClientDataSet::Refresh()
{
    checkActive();
    checkBrowseMode();
    // Loading replaces the whole store and would lose the log, so pending changes refuse it. An
    // edit that checkBrowseMode has just posted counts as such a change.
    if (ChangeCount() > 0)
        throw DbError(errorText(QStringLiteral("As alterações devem ser aplicadas antes de atualizar os dados")));
    if (!m_provider)
        throw DbError(errorText(QStringLiteral("Provedor de dados ausente")));
    // Find the current record again by its key, else stay at the same position.
    QVariantList key;
    // The key values are copied out now, since clearRows frees the record they belong to.
    std::vector<int> keyFields;
    for (int i = 0; i < FieldCount(); ++i)
        if (fieldDefs()[i].providerFlags & db::pfInKey)
            keyFields.push_back(i);
    Record* was = current();
    if (was)
        for (int f : keyFields)
            key.append(was->cur[f]);
    int oldPos = m_pos;

    QList<FieldDef> defs;
    QList<QVariantList> rows;
    m_provider->getRecords(CommandText, defs, rows);
    clearRows();
    loadDefs(defs);
    for (const QVariantList& values : rows) {
        auto rec = std::make_unique<Record>();
        for (int i = 0; i < FieldCount(); ++i)
            rec->cur.append(coerce(i, i < values.size() ? values[i] : QVariant()));
        m_store.push_back(std::move(rec));
    }
    rebuildView(nullptr);
    // The fallback when the key is not found: position 7 with five rows left becomes 4.
    m_pos = m_view.empty() ? -1 : std::min(std::max(oldPos, 0), int(m_view.size()) - 1);
    // By now `was` points to a freed record. It is tested only for having existed and must not be
    // dereferenced; the comparison uses the copied key.
    if (was && !keyFields.empty()) {
        for (int row = 0; row < int(m_view.size()); ++row) {
            bool same = true;
            for (size_t k = 0; k < keyFields.size() && same; ++k)
                same = valuesEqual(m_view[row]->cur[keyFields[k]], key[int(k)]);
            if (same) {
                m_pos = row;
                break;
            }
        }
    }
    m_bof = m_eof = m_view.empty();
    notifyDataSetChanged();
    notifyScrolled();
}

// --- cursor ------------------------------------------------------------------

ClientDataSet::Record* ClientDataSet::current() const
{
    // The range test covers -1, the position of an empty view, so callers get null and not a bad
    // index.
    return (m_pos >= 0 && m_pos < int(m_view.size())) ? m_view[m_pos] : nullptr;
}

int ClientDataSet::RecNo() const
{
    return current() ? m_pos + 1 : 0;
}

int ClientDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    // A record being inserted is in the view but is not counted until posted: five rows plus one
    // pending give 5.
    return int(m_view.size()) - (m_pending ? 1 : 0);
}

void ClientDataSet::positionFirst()
{
    m_pos = m_view.empty() ? -1 : 0;
    // True even when there are rows: the cursor has been put at the start, so Prior has nothing to
    // do.
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::scroll(const std::function<void()>& move)
{
    checkActive();
    // Posts or cancels an open edit before the move, which can reorder or shorten the view. That
    // is why the move arrives as a function run afterwards and reads the view as it then is.
    checkBrowseMode();
    move();
    notifyScrolled();
    fire(AfterScroll);
}

void ClientDataSet::First()
{
    scroll([this] { positionFirst(); });
}

void ClientDataSet::Last()
{
    if (Active() && m_state == DataSetState::Browse)
        fetchAllRows();
    scroll([this] {
        // An empty view gives -1, the position for "no record".
        m_pos = int(m_view.size()) - 1;
        m_eof = true;
        m_bof = m_view.empty();
    });
}

void ClientDataSet::Next()
{
    scroll([this] {
        // The end mark is set by the Next that finds no further row, not by reaching the last one.
        // With two rows, the first call goes to the second row and the next call sets m_eof while
        // staying there, so a loop until the end handles both.
        if (m_eof)
            return;
        // On the last loaded row another packet is fetched first; the size is read again below
        // because the view may have grown.
        if (m_pos + 1 >= int(m_view.size()) && m_moreRows && !m_pending)
            GetNextPacket();
        if (m_pos + 1 < int(m_view.size())) {
            ++m_pos;
            m_bof = false;
        } else {
            m_eof = true;
        }
    });
}

void ClientDataSet::Prior()
{
    scroll([this] {
        if (m_bof)
            return;
        if (m_pos > 0) {
            --m_pos;
            m_eof = false;
        } else {
            m_bof = true;
        }
    });
}

void ClientDataSet::setRecNo(int recNo)
{
    checkActive();
    // The same number during an edit still goes on, so that the edit is settled by scroll.
    if (recNo == RecNo() && m_state == DataSetState::Browse)
        return;
    scroll([this, recNo] {
        // std::clamp needs a lower bound no greater than the upper one, which an empty view would
        // break.
        if (m_view.empty())
            return;
        // Numbers out of range go to the nearest row: with five rows, 0 gives the first and 99 the
        // fifth.
        m_pos = std::clamp(recNo, 1, int(m_view.size())) - 1;
        m_bof = m_eof = false;
    });
}

bool ClientDataSet::Locate(const QString& fieldNames, const QVariantList& values, int options)
{
    checkActive();
    checkBrowseMode();
    // All packets are needed, or a match not yet fetched would be reported as absent.
    fetchAllRows();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(errorText(QStringLiteral("Locate: %1 campos e %2 valores").arg(names.size()).arg(values.size())));
    std::vector<int> fields;
    QVariantList wanted;
    for (int k = 0; k < names.size(); ++k) {
        int f = FieldByName(names[k].trimmed()).Index();
        fields.push_back(f);
        const FieldType t = fieldDefs()[f].type;
        // Text searches keep the text as given (a partial key is a prefix).
        if (t == FieldType::String || t == FieldType::Memo)
            wanted.append(values[k].isNull() ? QVariant() : QVariant(db::variantAsString(values[k])));
        else
            wanted.append(coerce(f, values[k]));
    }
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Searches the view from its first row, so records hidden by the filter are not found. Without
    // a match the cursor stays, though an open edit has already been settled.
    for (int row = 0; row < int(m_view.size()); ++row) {
        const Record* r = m_view[row];
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const QVariant& have = r->cur[fields[k]];
            const QVariant& want = wanted[int(k)];
            // Null matches null and nothing else, even for a partial key.
            if (want.isNull() || have.isNull()) {
                match = want.isNull() && have.isNull();
            } else if (want.typeId() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = want.toString();
                match = (options & loPartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = compareValues(have, want) == 0;
            }
        }
        if (match) {
            scroll([this, row] {
                m_pos = row;
                m_bof = m_eof = false;
            });
            return true;
        }
    }
    return false;
}

ClientDataSet::Bookmark ClientDataSet::GetBookmark() const
{
    // The bookmark is the record's address, so it holds when the view is sorted again, but not
    // after the rows are reloaded by Refresh or dropped by Close.
    return current();
}

bool ClientDataSet::BookmarkValid(Bookmark b) const
{
    // The bookmark is compared as an address and not dereferenced, so one left over from a freed
    // record can still be asked about.
    return b && std::find(m_view.begin(), m_view.end(), b) != m_view.end();
}

void ClientDataSet::GotoBookmark(Bookmark b)
{
    checkActive();
    auto it = std::find(m_view.begin(), m_view.end(), b);
    if (!b || it == m_view.end())
        throw DbError(errorText(QStringLiteral("Registro não encontrado")));
    int row = int(it - m_view.begin());
    scroll([this, row] {
        m_pos = row;
        m_bof = m_eof = false;
    });
}

// --- editing -------------------------------------------------------------------

void ClientDataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // An edit without changes is cancelled, so an untouched insert vanishes instead of being
        // posted. When Post throws, the caller's own action does not take place.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void ClientDataSet::Append()
{
    beginInsert(true);
}

void ClientDataSet::Insert()
{
    beginInsert(false);
}

void ClientDataSet::beginInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    checkCanModify();
    // With all rows present, an append lands after the true last one, and no later packet has to
    // be fitted around the pending record.
    fetchAllRows();
    fire(BeforeInsert);

    // Until Post the record belongs to m_pendingOwner and is missing from m_store, so ChangeCount
    // does not see it and rebuildView would lose it.
    m_pendingOwner = std::make_unique<Record>();
    Record* r = m_pendingOwner.get();
    r->status = usInserted;
    r->cur.resize(FieldCount());
    m_posBeforeInsert = m_pos;
    // Insert takes the current position and pushes that record down: at position 2, the new record
    // is 2 and the former one 3. With no current row it goes to the end, like an append.
    if (append || m_pos < 0) {
        m_view.push_back(r);
        m_pos = int(m_view.size()) - 1;
    } else {
        m_view.insert(m_view.begin() + m_pos, r);
    }
    m_pending = r;
    m_pendingAppend = append || m_posBeforeInsert < 0;
    m_bof = m_eof = false;
    m_modified = false;
    m_state = DataSetState::Insert;
    notifyState();
    notifyDataSetChanged();
    // The handler runs with the insert already in place, so that it can set fields. If it throws,
    // the record is taken out and the dataset returns to browsing before the exception goes on.
    try {
        fire(OnNewRecord);
    } catch (...) {
        dropPending();
        m_state = DataSetState::Browse;
        notifyState();
        notifyDataSetChanged();
        notifyScrolled();
        throw;
    }
    // Defaults set by OnNewRecord alone do not make the record worth keeping.
    m_modified = false;
    fire(AfterInsert);
    notifyScrolled();
    fire(AfterScroll);
}

void ClientDataSet::dropPending()
{
    // The pointer leaves the view before m_pendingOwner frees the record.
    auto it = std::find(m_view.begin(), m_view.end(), m_pending);
    if (it != m_view.end())
        m_view.erase(it);
    m_pending = nullptr;
    m_pendingOwner.reset();
    if (m_view.empty())
        m_pos = -1;
    else
        m_pos = std::clamp(m_posBeforeInsert, 0, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
}

void ClientDataSet::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // An empty dataset has nothing to edit, so the call starts an insert.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    checkCanModify();
    fire(BeforeEdit);
    // Writes go to this copy and leave `cur` alone, so Cancel has nothing to restore. It is taken
    // after BeforeEdit, so a change of record made by that handler is respected.
    m_editBuffer = current()->cur;
    m_modified = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void ClientDataSet::checkRequired()
{
    const QVariantList& values = readValues();
    const FieldDef* defs = fieldDefs().constData();
    const int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        const FieldDef& d = defs[i];
        // A read-only field is passed over, since escreveCampo would refuse to fill it.
        if (!d.required || d.readOnly)
            continue;
        const QVariant& v = values[i];
        // An empty text counts as missing, but one of blanks does not, nor does a zero.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw DbError(QStringLiteral("Campo '%1' deve ser informado").arg(d.name));
    }
}

void ClientDataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // What the operator typed into a control and it has not written yet.
    paraCadaObservador(m_observers, [this](DataSetObserver* o) { o->updateRecord(*this); });
    // Runs after the controls have written their text and before the required fields are checked,
    // so a handler sees what was typed and may fill in a missing value. An exception up to here
    // leaves the edit open.
    fire(BeforePost);
    checkRequired();

    Record* r = current();
    if (m_state == DataSetState::Insert) {
        // The new record joins the store before the record that follows it on screen.
        Record* next = (m_pendingAppend || m_pos + 1 >= int(m_view.size())) ? nullptr : m_view[m_pos + 1];
        auto owned = std::move(m_pendingOwner);
        // The number places the insert in the change log in the order of posting.
        owned->logSeq = ++m_logSeq;
        if (next) {
            // Taking the same neighbour in the store keeps the on-screen order when rebuildView
            // later lists the store without an index.
            auto it = std::find_if(m_store.begin(), m_store.end(), [next](const auto& p) { return p.get() == next; });
            m_store.insert(it, std::move(owned));
        } else {
            m_store.push_back(std::move(owned));
        }
        m_pending = nullptr;
    } else if (m_editBuffer != r->cur) {
        // An edit that changed no value does not reach this point and stays out of the log. For a
        // record already modified, `orig` and its log number remain those of the first change.
        if (r->status == usUnmodified) {
            r->orig = r->cur;
            r->status = usModified;
            r->logSeq = ++m_logSeq;
        }
        r->cur = m_editBuffer;
    }
    m_editBuffer.clear();
    m_modified = false;
    // Done before the notifications, so that observers find the record at its final position.
    repositionAfterPost(r);
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    notifyScrolled();
    fire(AfterPost);
}

void ClientDataSet::repositionAfterPost(Record* r)
{
    // Expects r to be the entry at m_pos. When it no longer passes the filter it leaves the view
    // and the row after it becomes current, or the one before if it was last; it stays in the
    // store.
    if (m_filtered && !passesFilter(r)) {
        m_view.erase(m_view.begin() + m_pos);
        if (m_pos >= int(m_view.size()))
            m_pos = int(m_view.size()) - 1;
        m_bof = m_eof = m_view.empty();
        return;
    }
    if (!m_indexFields.empty()) {
        // Taken out before the search: upper_bound needs a sorted view, and the record with its
        // new key may stand in the wrong place.
        m_view.erase(m_view.begin() + m_pos);
        auto it = std::upper_bound(m_view.begin(), m_view.end(), r,
                                   [this](const Record* a, const Record* b) { return compareByIndex(a, b) < 0; });
        m_pos = int(it - m_view.begin());
        m_view.insert(it, r);
    }
}

void ClientDataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(BeforeCancel);
    // Remembered here, because the state is already Browse when the scroll events are decided
    // below.
    const bool wasInsert = m_state == DataSetState::Insert;
    if (wasInsert)
        dropPending();
    m_editBuffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    fire(AfterCancel);
    if (wasInsert) {
        notifyScrolled();
        fire(AfterScroll);
    }
}

void ClientDataSet::Delete()
{
    checkActive();
    // The pending record is not in the store yet, so deleting it amounts to cancelling the insert.
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw DbError(errorText(QStringLiteral("Operação não permitida em um conjunto de dados vazio")));
    checkCanModify();
    fire(BeforeDelete);

    Record* r = current();
    // The pointer goes first, as compact() below may free the record.
    m_view.erase(m_view.begin() + m_pos);
    // The server has not seen an inserted record, so it disappears without leaving a deletion in
    // the log.
    if (r->status == usInserted) {
        r->gone = true;
        compact();
    } else {
        // A record already modified keeps the `orig` and the log number of that change, so the
        // deletion still refers to the server's values.
        if (r->status == usUnmodified) {
            r->orig = r->cur;
            r->logSeq = ++m_logSeq;
        }
        r->status = usDeleted;
    }
    // The index stays, which makes the following row current: deleting 2 of five rows leaves the
    // cursor at 2. After the last row it steps back, and an emptied view gives -1.
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.empty();
    m_editBuffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    fire(AfterDelete);
    notifyScrolled();
    fire(AfterScroll);
}

UpdateStatus ClientDataSet::updateStatus() const
{
    const Record* r = m_readRecord ? m_readRecord : current();
    return r ? r->status : usUnmodified;
}

// --- field access ---------------------------------------------------------------

const QVariantList& ClientDataSet::readValues() const
{
    static const QVariantList none;
    // Order of choice: the record set by ReadScope, then the edit buffer, then the current record.
    // An insert needs no case of its own, since m_pos points at the pending record.
    if (m_readRecord)
        return m_readRecord->cur;
    if (m_state == DataSetState::Edit)
        return m_editBuffer;
    const Record* r = current();
    return r ? r->cur : none;
}

QVariant ClientDataSet::fieldValue(int index) const
{
    const QVariantList& values = readValues();
    return index < values.size() ? values[index] : QVariant();
}

const QVariant* ClientDataSet::fieldValueRef(int index) const
{
    const QVariantList& values = readValues();
    // Points into the record's own list and avoids a copy; it holds just until that list is
    // changed or replaced.
    return index >= 0 && index < values.size() ? &values[index] : nullptr;
}

QVariant ClientDataSet::fieldOldValue(int index) const
{
    const Record* r = m_readRecord ? m_readRecord : current();
    if (!r || r->status == usInserted)
        return QVariant();
    // During an edit `cur` still has the values from before it, so they are what an unmodified
    // record returns here.
    const QVariantList& old = r->orig.isEmpty() ? r->cur : r->orig;
    return index < old.size() ? old[index] : QVariant();
}

QVariant ClientDataSet::fieldNewValue(int index) const
{
    const Record* r = m_readRecord ? m_readRecord : current();
    if (!r)
        return QVariant();
    const QVariantList& now = readValues();
    if (index >= now.size())
        return QVariant();
    // An inserted record has no earlier value to compare with, so its null fields are reported as
    // unset and not through markNull.
    if (r->status == usInserted)
        return now[index].isNull() ? QVariant() : now[index];
    const QVariantList& old = r->orig.isEmpty() ? r->cur : r->orig;
    // An old 5 that is still 5 gives an empty variant; an old 5 now null gives the marked null, so
    // the caller can tell "set to null" from "left alone".
    if (valuesEqual(old[index], now[index]))
        return QVariant();
    return markNull(now[index]);
}

QVariant ClientDataSet::fieldCurValue(int index) const
{
    const Record* r = m_readRecord ? m_readRecord : current();
    // The list is filled by reconcile, so without a refused apply the answer is empty.
    if (!r || index >= r->server.size())
        return QVariant();
    return r->server[index];
}

namespace {

// slot = x: in place when the slot already holds a T, built in place when it
// holds nothing (an empty variant owns nothing to release), else a new
// variant of x (no general copy through the type's table). A number or a
// text is built where it lies, as QVariant's own constructor builds it
// (its type and the value in the variant's inner space), without the call.
template <typename T>
Q_ALWAYS_INLINE void poe(QVariant& slot, const T& x)
{
    namespace qi = kel::qtinterno;
    if (qi::trocaNoLugar(slot, x))
        return;
    // Building over the old variant skips its destructor, which is allowed because vazio has shown
    // that it owns nothing. A QDateTime takes the second branch, as constroiNoLugar accepts
    // trivially copyable types and QString.
    if (qi::vazio(slot)) {
        if constexpr (qi::constroiNoLugar<T>)
            qi::constroiEmVazio<T>(slot, x);
        else
            new (&slot) QVariant(x);
    } else {
        slot = QVariant(x);
    }
}

bool inteiro(FieldType tipo)
{
    return tipo == FieldType::Int8 || tipo == FieldType::Int16 || tipo == FieldType::Int32 || tipo == FieldType::Int64;
}

using kel::qtinterno::tipoDe;

// Writes v into slot, a value of a field of kind tipoCampo, as coerce would
// give it. The engine's kinds (a plain number, a text, a date) are told by
// their type and written in place: no converted copy to build and drop (a
// reader sets dozens of fields on every line). false when the value needs
// the general conversion (coerce).
Q_ALWAYS_INLINE bool escreve(QVariant& slot, FieldType tipoCampo, const QVariant& v)
{
    namespace qi = kel::qtinterno;
    const qi::TipoInterno t = qi::tipo(v);
    if (qi::marcadoNulo(v) || !t) {
        // (a slot that holds nothing, as a new record's, is left as it is)
        if (qi::tipo(slot) || qi::compartilhado(slot))
            slot.clear();
        return true;
    }
    if (!qi::compartilhado(v)) {
        const bool numero = tipoCampo == FieldType::Float;
        if (t == tipoDe<double>()) {
            // (an integer field rounds it to the nearest, ties to even, as coerce)
            if (numero)
                return poe(slot, *static_cast<const double*>(v.constData())), true;
            if (inteiro(tipoCampo))
                return poe(slot, qint64(std::nearbyint(*static_cast<const double*>(v.constData())))), true;
        } else if (t == tipoDe<qlonglong>()) {
            if (inteiro(tipoCampo))
                return poe(slot, *static_cast<const qlonglong*>(v.constData())), true;
            if (numero)
                return poe(slot, double(*static_cast<const qlonglong*>(v.constData()))), true;
        } else if (t == tipoDe<int>()) {
            if (inteiro(tipoCampo))
                return poe(slot, qint64(*static_cast<const int*>(v.constData()))), true;
            if (numero)
                return poe(slot, double(*static_cast<const int*>(v.constData()))), true;
        } else if (t == tipoDe<QString>()) {
            if (tipoCampo == FieldType::String || tipoCampo == FieldType::Memo)
                return poe(slot, *static_cast<const QString*>(v.constData())), true;
        } else if (t == tipoDe<QDateTime>()) {
            if (tipoCampo == FieldType::DateTime)
                return poe(slot, *static_cast<const QDateTime*>(v.constData())), true;
        }
    }
    // Reached by shared values, by other types such as QByteArray, and by pairs that need
    // converting. A text for a Float field returns false with the slot untouched, and coerce then
    // parses it.
    const int tipo = v.typeId();
    if (!valorDeTipoSimples(tipo) && v.isNull())
        slot.clear();
    else if (guardaComoEsta(tipoCampo, tipo))
        slot = v;
    else
        return false;
    return true;
}

} // namespace

// The values of the record being edited or inserted, to be written (the
// dataset in edit or insert state).
QVariant* ClientDataSet::valoresEditados()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DbError(errorText(QStringLiteral("Conjunto de dados não está em modo de edição ou inclusão")));
    // data() detaches the list. The edit buffer starts as a copy sharing its storage with `cur`,
    // and without the detach a write would reach the record itself. The pointer is good until that
    // list is replaced.
    return (m_state == DataSetState::Edit ? m_editBuffer : m_pending->cur).data();
}

namespace {

// Kept out of line so that building the message does not weigh on the loops escreveCampo is
// inlined into.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void recusaSomenteLeitura(const FieldDef& d)
{
    throw DbError(QStringLiteral("Campo '%1' não pode ser modificado").arg(d.name));
}

} // namespace

// Writes v into field index of values (valoresEditados), the field not
// read-only. (Inline in the loops that write a record's fields: a reader
// writes dozens of them on every line.)
Q_ALWAYS_INLINE void ClientDataSet::escreveCampo(QVariant* valores, int index, const QVariant& v)
{
    const FieldDef& d = fieldDefs().at(index);
    if (Q_UNLIKELY(d.readOnly))
        recusaSomenteLeitura(d);
    QVariant& slot = valores[index];
    // escreve leaves the slot alone when it returns false, so if coerce throws the old value
    // remains and this write does not mark the record as modified.
    if (Q_UNLIKELY(!escreve(slot, d.type, v)))
        slot = coerce(index, v);
    m_modified = true;
}

void ClientDataSet::setFieldValue(int index, const QVariant& v)
{
    // (the test of Active() without its call: a reader sets dozens of fields a line)
    if (m_state == DataSetState::Inactive)
        checkActive();
    // The write goes straight into the refused record, whatever the dataset's state, and no
    // observer is told.
    if (m_reconciling && m_readRecord) {
        // A reconcile handler correcting the values of a refused record.
        m_readRecord->cur[index] = coerce(index, v);
        return;
    }
    escreveCampo(valoresEditados(), index, v);
    notifyRecord(m_pos);
}

void ClientDataSet::setFieldValues(const int* fields, const QVariant* const* values, int n)
{
    if (n <= 0)
        return;
    if (m_state == DataSetState::Inactive)
        checkActive();
    if (m_reconciling && m_readRecord) {
        for (int i = 0; i < n; ++i)
            setFieldValue(fields[i], *values[i]);
        return;
    }
    // Fetched once for the whole group: the loop writes into the list but does not replace it.
    QVariant* valores = valoresEditados();
    int escritos = 0;
    try {
        for (; escritos < n; ++escritos)
            escreveCampo(valores, fields[escritos], *values[escritos]);
    } catch (...) {
        // If the fourth of five values is refused, the first three stay written, and observers
        // hear of them before the exception goes on.
        if (escritos > 0)
            notifyRecord(m_pos);
        throw;
    }
    if (escritos > 0)
        notifyRecord(m_pos);
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    // `row` is an index into the view, from 0. The row under edit shows the buffer, so controls
    // display what has been entered and not yet posted; a pending insert shows its own record.
    if (row == m_pos && m_state == DataSetState::Edit)
        return m_editBuffer[fieldIndex];
    return m_view[row]->cur[fieldIndex];
}

// --- change log ----------------------------------------------------------------

int ClientDataSet::ChangeCount() const
{
    int n = 0;
    // Walks the store and not the view, so deleted records and those hidden by the filter are
    // counted too.
    for (const auto& r : m_store)
        if (r->status != usUnmodified && !r->gone)
            ++n;
    return n;
}

void ClientDataSet::DropCurrentRecord()
{
    checkActive();
    if (m_state != DataSetState::Browse)
        throw DbError(errorText(QStringLiteral("Não é possível retirar um registro durante uma edição")));
    Record* r = current();
    if (!r)
        throw DbError(errorText(QStringLiteral("Operação não permitida em um conjunto de dados vazio")));
    // Nothing is logged, so a later ApplyUpdates does not delete the row on the server; this is
    // what sets it apart from Delete.
    m_view.erase(m_view.begin() + m_pos);
    r->gone = true;
    compact();
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.empty();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::compact()
{
    // Frees the records, so none of them may still be listed in m_view, and bookmarks to them end
    // here.
    std::erase_if(m_store, [](const std::unique_ptr<Record>& r) { return r->gone; });
}

void ClientDataSet::CancelUpdates()
{
    checkActive();
    Cancel();
    Record* keep = current();
    // Deleted records become unmodified again and return with the rebuilt view; inserted ones are
    // marked as gone.
    for (auto& r : m_store)
        if (r->status != usUnmodified)
            r->undo();
    if (keep && keep->gone)
        keep = nullptr;
    // Rebuilt before compact(), so the view has let go of the dropped records when they are freed.
    rebuildView(keep);
    compact();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::MergeChangeLog()
{
    checkActive();
    checkBrowseMode();
    // Makes the current values the new base without calling the provider: modified and inserted
    // records become unmodified, deleted ones are marked and then erased.
    for (auto& r : m_store)
        if (r->status != usUnmodified)
            mergeRecord(r.get());
    compact();
}

void ClientDataSet::MergeCurrentRecord()
{
    checkActive();
    checkBrowseMode();
    if (Record* r = current(); r && r->status != usUnmodified && r->status != usDeleted)
        mergeRecord(r);
}

bool ClientDataSet::RefreshFields(const QList<int>& fields, const ValoresServidor& valores, const TemValores& tem)
{
    checkActive();
    // Works in two passes: the first asks whether each record can be refreshed and the second
    // writes. Returning false therefore means that nothing was changed.
    if ((m_state != DataSetState::Browse && m_state != DataSetState::Edit) || m_pending)
        return false;
    for (int f : fields)
        if (f < 0 || f >= FieldCount())
            return false;
    Record* editado = m_state == DataSetState::Edit ? current() : nullptr;
    // Every record first, so that a record without values changes nothing. A
    // record may hold changes of other fields (they stay changes); one that
    // changed a refreshed field, or that the server does not hold, refuses.
    QVariantList novos;
    for (const auto& r : m_store) {
        if (r->gone)
            continue;
        // The server has no row for an insert, and a deleted record waits to be applied, so either
        // one refuses the whole refresh.
        if (r->status == usInserted || r->status == usDeleted)
            return false;
        for (int f : fields) {
            if (r->status == usModified && !valuesEqual(r->cur[f], r->orig[f]))
                return false;
            // The open edit has its own copy of the values; a refreshed field already changed
            // there would be overwritten.
            if (r.get() == editado && !valuesEqual(m_editBuffer.value(f), r->cur[f]))
                return false;
        }
        // With `tem` the first pass just asks whether values exist; without it, they are produced
        // once here as a test and again in the second pass.
        if (tem) {
            if (!tem(r->cur))
                return false;
            continue;
        }
        novos.clear();
        if (!valores(r->cur, novos) || novos.size() != fields.size())
            return false;
    }
    for (const auto& r : m_store) {
        if (r->gone)
            continue;
        novos.clear();
        // Earlier records may already have their new values, so false, which promises no change,
        // can no longer be returned.
        if (!valores(r->cur, novos) || novos.size() != fields.size())
            throw db::DbError(errorText(QStringLiteral("os valores de um registro mudaram durante a atualização")));
        for (int i = 0; i < fields.size(); ++i) {
            const int f = fields[i];
            // The value goes into `cur`, `orig` and the edit buffer alike, so the refresh does not
            // look like a change by the user: with 12 from the server all of them hold 12, while
            // edits to other fields stay logged.
            r->cur[f] = coerce(f, novos[i]);
            if (r->status == usModified)
                r->orig[f] = r->cur[f];
            if (r.get() == editado)
                m_editBuffer[f] = r->cur[f];
        }
    }
    // The order or the filter may depend on a refreshed field.
    if (m_state == DataSetState::Browse && (m_filtered || !m_indexFields.empty()))
        rebuildView(current());
    notifyDataSetChanged();
    notifyScrolled();
    return true;
}

void ClientDataSet::EmptyDataSet()
{
    checkActive();
    Cancel();
    // Drops the rows together with their changes and logs no deletion, so nothing is left to send.
    // The dataset stays open with its fields.
    clearRows();
    notifyDataSetChanged();
    notifyScrolled();
}

int ClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    if (!m_provider)
        throw DbError(errorText(QStringLiteral("Provedor de dados ausente")));
    // The clean-up sits in a destructor so that it also runs when the provider throws, because
    // records may have been merged, undone or dropped by then.
    struct Finish {
        ClientDataSet& ds;
        Record* keep;
        ~Finish()
        {
            // Checked while the record still exists; compact() frees it further down.
            if (keep && keep->gone)
                keep = nullptr;
            // An exception must not leave a destructor, as that would end the program.
            try {
                ds.rebuildView(keep);
            } catch (...) {
                // A failing filter must not hide the outcome of the apply.
            }
            ds.compact();
            ds.notifyDataSetChanged();
            ds.notifyScrolled();
        }
    } finish{*this, current()};
    return m_provider->ApplyUpdates(*this, maxErrors);
}

std::vector<ClientDataSet::Record*> ClientDataSet::changeLog() const
{
    std::vector<Record*> log;
    for (const auto& r : m_store)
        if (r->status != usUnmodified && !r->gone)
            log.push_back(r.get());
    // Changes are listed in the order in which they entered the log, not in store order, so an
    // insert made before a dependent one comes first. A record edited twice keeps its first place.
    std::stable_sort(log.begin(), log.end(), [](const Record* a, const Record* b) { return a->logSeq < b->logSeq; });
    return log;
}

UpdateKind ClientDataSet::kindOf(const Record& r)
{
    switch (r.status) {
    case usInserted: return ukInsert;
    case usDeleted: return ukDelete;
    default: return ukModify;
    }
}

const QVariantList& ClientDataSet::newValues(const Record& r)
{
    return r.cur;
}

const QVariantList& ClientDataSet::oldValues(const Record& r)
{
    return r.orig.isEmpty() ? r.cur : r.orig;
}

void ClientDataSet::mergeRecord(Record* r)
{
    if (r->status == usDeleted) {
        // Marked and not erased, since MergeChangeLog is walking the store; its compact() follows.
        r->gone = true;
        return;
    }
    r->settle();
}

ReconcileAction ClientDataSet::reconcile(Record* r, const ReconcileError& e, const QVariantList* serverRow)
{
    r->server.clear();
    if (serverRow) {
        // Only the values that differ from what the client last read are conflicts.
        const QVariantList& old = r->status == usInserted ? r->cur : oldValues(*r);
        // With 10 last read and 12 on the server the entry is 12; with 10 on both sides it is
        // empty. A server null goes through markNull, so that it still counts as a conflict.
        for (int i = 0; i < FieldCount(); ++i) {
            QVariant s = i < serverRow->size() ? coerce(i, serverRow->at(i)) : QVariant();
            r->server.append(valuesEqual(s, old[i]) ? QVariant() : markNull(s));
        }
    }
    // The answer when no handler is set, or when the handler leaves it unchanged: the record keeps
    // its change.
    ReconcileAction action = raSkip;
    if (OnReconcileError) {
        // With this scope the handler's field reads return the refused record, and its writes go
        // into that record through setFieldValue.
        ReadScope scope(*this, r, true);
        OnReconcileError(*this, e, kindOf(*r), action);
    }
    return action;
}

void ClientDataSet::applyReconcileAction(Record* r, ReconcileAction action, const QVariantList* serverRow)
{
    switch (action) {
    case raCancel:
        r->undo();
        r->server.clear();
        break;
    case raRefresh:
        if (!serverRow) {
            // The row no longer exists on the server.
            r->gone = true;
            break;
        }
        for (int i = 0; i < FieldCount() && i < serverRow->size(); ++i)
            r->cur[i] = coerce(i, serverRow->at(i));
        r->settle();
        break;
    case raMerge:
        // Replaces just the base of the comparison and leaves the user's values and the status:
        // read 10, changed to 15, server now 12 gives `orig` 12 and `cur` 15. An insert has no
        // earlier row to replace.
        if (serverRow && r->status != usInserted) {
            QVariantList merged;
            for (int i = 0; i < FieldCount(); ++i)
                merged.append(i < serverRow->size() ? coerce(i, serverRow->at(i)) : QVariant());
            r->orig = merged;
        }
        break;
    // The record stays in the log as it is. For raCorrect, the handler has already written its
    // corrections into the record.
    case raSkip:
    case raCorrect:
    case raAbort:
        break;
    }
}

// --- filter and order ------------------------------------------------------------

bool ClientDataSet::passesFilter(Record* r)
{
    if (!m_filtered || !Filter)
        return true;
    // The filter function reads its fields from r without moving the cursor, and the scope is
    // undone even if the function throws.
    ReadScope scope(*this, r);
    return Filter(*this);
}

void ClientDataSet::rebuildView(const Record* keep)
{
    m_view.clear();
    m_view.reserve(m_store.size());
    // Starts from the store, so a pending insert would be left out; callers settle or rule it out
    // first. Observers are not told here.
    for (const auto& r : m_store)
        if (r->status != usDeleted && !r->gone && passesFilter(r.get()))
            m_view.push_back(r.get());
    if (!m_indexFields.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](const Record* a, const Record* b) { return compareByIndex(a, b) < 0; });
    // The cursor follows `keep` when it is still visible. Otherwise the old index is kept within
    // range: 7 with five rows becomes 4, and -1 with rows becomes 0.
    int pos = -1;
    if (keep) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    if (pos < 0 && !m_view.empty())
        pos = std::clamp(m_pos, 0, int(m_view.size()) - 1);
    m_pos = pos;
    m_bof = m_eof = m_view.empty();
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // Rows from later packets join the view without passing the filter, so all of them are fetched
    // before it is switched on.
    if (on && Active() && m_state == DataSetState::Browse)
        fetchAllRows();
    m_filtered = on;
    if (Active()) {
        checkBrowseMode();
        rebuildView(nullptr);
        notifyDataSetChanged();
        First();
    }
}

void ClientDataSet::refilter()
{
    if (!Active() || !m_filtered)
        return;
    checkBrowseMode();
    fetchAllRows();
    // For a filter whose criteria changed while it stayed on; setFiltered would return at once in
    // that case.
    rebuildView(nullptr);
    notifyDataSetChanged();
    First();
}

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    // The names are resolved into a local list first, so an exception on one of them leaves the
    // previous order in force. With no names the view returns to store order.
    std::vector<int> fields;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts))
        fields.push_back(FieldByName(n.trimmed()).Index());
    m_indexFieldNames = names;
    m_indexFields = fields;
    if (Active()) {
        checkBrowseMode();
        fetchAllRows();
        rebuildView(current());
        notifyDataSetChanged();
        notifyScrolled();
    }
}

int ClientDataSet::compareByIndex(const Record* a, const Record* b) const
{
    // The first field that differs decides, in ascending order. Equal keys give 0, and the stable
    // sort then keeps them in store order.
    for (int f : m_indexFields) {
        int c = compareValues(a->cur[f], b->cur[f]);
        if (c != 0)
            return c;
    }
    return 0;
}

bool ClientDataSet::FindNearest(const QVariantList& values)
{
    checkActive();
    if (m_indexFields.empty())
        throw DbError(errorText(QStringLiteral("Nenhum índice ativo para a busca")));
    checkBrowseMode();
    fetchAllRows();
    QVariantList key;
    // Fewer values than index fields are allowed and compare just the leading ones; surplus values
    // are ignored.
    for (int k = 0; k < values.size() && k < int(m_indexFields.size()); ++k)
        key.append(coerce(m_indexFields[k], values[k]));
    auto keyCompare = [&](const Record* r) {
        for (int k = 0; k < key.size(); ++k) {
            int c = compareValues(r->cur[m_indexFields[k]], key[k]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // The binary search relies on the view being sorted by the same fields and the same
    // compareValues.
    auto it = std::partition_point(m_view.begin(), m_view.end(), [&](const Record* r) { return keyCompare(r) < 0; });
    if (m_view.empty())
        return false;
    // Stops at the first row not below the key, or at the last row when all are below: among 10,
    // 20 and 30, a search for 15 finds 20 and one for 35 finds 30. The result is therefore no
    // proof of an exact match.
    int row = it == m_view.end() ? int(m_view.size()) - 1 : int(it - m_view.begin());
    scroll([this, row] {
        m_pos = row;
        m_bof = m_eof = false;
    });
    return true;
}

// --- observers -------------------------------------------------------------------

void ClientDataSet::addObserver(DataSetObserver* o)
{
    if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void ClientDataSet::removeObserver(DataSetObserver* o)
{
    std::erase(m_observers, o);
}

void ClientDataSet::DisableControls()
{
    ++m_disableCount;
}

void ClientDataSet::EnableControls()
{
    // Calls nest, and the last one sends a single notice for the whole group. A surplus call is
    // ignored, so the counter does not fall below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        notifyDataSetChanged();
        notifyScrolled();
    }
}

void ClientDataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    notifyState();
}

void ClientDataSet::notifyDataSetChanged()
{
    if (m_disableCount > 0)
        return;
    paraCadaObservador(m_observers, [this](DataSetObserver* o) { o->dataSetChanged(*this); });
}

void ClientDataSet::notifyRecord(int row)
{
    if (m_disableCount > 0)
        return;
    paraCadaObservador(m_observers, [this, row](DataSetObserver* o) { o->recordChanged(*this, row); });
}

void ClientDataSet::notifyScrolled()
{
    if (m_disableCount > 0)
        return;
    paraCadaObservador(m_observers, [this](DataSetObserver* o) { o->scrolled(*this); });
}

void ClientDataSet::notifyState()
{
    if (m_disableCount > 0)
        return;
    paraCadaObservador(m_observers, [this](DataSetObserver* o) { o->stateChanged(*this); });
}

// --- provider flags of the windows' base ------------------------------------------

void SetFlagField(db::DataSet& ds, const QStringList& fields, int flags)
{
    for (const QString& name : fields) {
        db::Field& f = ds.FieldByName(name);
        f.setProviderFlags(flags);
        // Lifts the check that Post makes through checkRequired for these fields.
        f.setRequired(false);
    }
}

void SetFlagKey(db::DataSet& ds, const QStringList& keys)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        db::Field& f = ds.Fields(i);
        // The case must match here: "id" does not select a field named "ID". Key fields get
        // exactly these three flags, and pfInKey is also what Refresh uses to find the current
        // record again; other fields just lose pfInWhere.
        if (keys.contains(f.FieldName(), Qt::CaseSensitive))
            f.setProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
        else
            f.setProviderFlags(f.ProviderFlags() & ~db::pfInWhere);
    }
}

} // namespace kel::data
