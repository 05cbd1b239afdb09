#pragma once
#include "platform/db/DataSet.h"
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace kel::data {

class DataSetProvider;
class ClientDataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a record of the change log is waiting to do on the server.
enum UpdateKind { ukModify, ukInsert, ukDelete };
enum UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// What happens to a record whose update the server refused.
//  raSkip    the change stays in the log for a later apply
//  raAbort   the whole apply stops: what it wrote is undone, every change stays
//  raMerge   the server's current values become the record's old values and the
//            record's own changes are applied over them
//  raCorrect the values the handler wrote into the record are applied again
//  raCancel  the record goes back to its old values (its change is dropped)
//  raRefresh the record takes the server's current values (its change is dropped)
enum ReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// A record that the server refused during an apply.
struct ReconcileError {
    QString Message;
    QString Context;   // the statement that failed, when there was one
    UpdateKind Kind = ukModify;
};

// Options of Locate.
enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// What data sources and grid models learn from a dataset. Nothing arrives
// between DisableControls and EnableControls; EnableControls then reports one
// dataSetChanged and one scrolled.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetChanged(ClientDataSet&) {}          // rows, order or fields changed
    virtual void recordChanged(ClientDataSet&, int row) {}  // values of one row (0-based)
    virtual void scrolled(ClientDataSet&) {}                // the current row moved
    virtual void stateChanged(ClientDataSet&) {}
    virtual void dataSetDestroyed(ClientDataSet&) {}
    // Rows fetched in a later packet are about to join the end of the rows
    // (first: the row they start at), and have joined; by default the change
    // is reported as dataSetChanged.
    virtual void rowsAboutToBeAppended(ClientDataSet&, int first, int count) {}
    virtual void rowsAppended(ClientDataSet& ds) { dataSetChanged(ds); }
    // The current record is about to be posted (before BeforePost): a control
    // holding an edited value that is not in the record yet writes it now; a
    // failure stops the post. Called also while controls are disabled.
    virtual void updateRecord(ClientDataSet&) {}
};

// Rows in memory with a cursor, edit states, a change log and the events of the
// data layer. Filled by a DataSetProvider (Open) or directly (setFields /
// appendRow / CreateDataSet); changes go back to the server through the
// provider's ApplyUpdates.
class ClientDataSet : public db::DataSet {
public:
    using Event = std::function<void(ClientDataSet&)>;
    using ReconcileEvent = std::function<void(ClientDataSet&, const ReconcileError&, UpdateKind, ReconcileAction&)>;
    using FilterFn = std::function<bool(ClientDataSet&)>;

    ClientDataSet();
    ~ClientDataSet() override;

    // --- Structure ------------------------------------------------------
    // Field definitions of a dataset that is not open (they survive Close, and
    // a later Open from the provider keeps their flags, required marks and
    // read-only marks by name).
    void setFields(const QList<db::FieldDef>& defs);
    // Opens an empty dataset on the current field definitions.
    void CreateDataSet();
    // Adds a row as if it came from the server: no change log, no events, the
    // cursor does not move. Opens the dataset when it is not open yet. Values are
    // in field order; missing trailing values are null.
    void appendRow(const QVariantList& values);

    // --- Provider link ---------------------------------------------------
    void setProvider(DataSetProvider* provider) { m_provider = provider; }
    DataSetProvider* provider() const { return m_provider; }
    QString CommandText;      // SQL the provider runs instead of its query's own text
    // Rows per packet: -1 fetches all rows at Open; n > 0 fetches the first n
    // and the next n at each GetNextPacket (a grid asks for them as it
    // scrolls). Moving past the last fetched row, Last, Locate, FindNearest,
    // filtering, an index and inserting fetch what remains first.
    int PacketRecords = -1;
    bool ReadOnly = false;

    // --- Open / close ----------------------------------------------------
    void Open() override;        // fetches from the provider; a no-op when already open
    void Close() override;
    bool Active() const override { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }
    void Refresh();              // fetches again; refused while changes are pending
    // Fetches the next packet of rows; the number of rows fetched (0 when
    // every row is in).
    int GetNextPacket();
    bool HasMoreRows() const { return m_moreRows; }

    // --- Cursor ----------------------------------------------------------
    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Eof() const override { return m_eof; }
    bool Bof() const override { return m_bof; }
    int RecNo() const override;
    void setRecNo(int recNo);
    int RecordCount() const override;
    // fieldNames "A;B"; values one per field. Strings compare case-insensitively
    // with loCaseInsensitive and as prefixes with loPartialKey.
    bool Locate(const QString& fieldNames, const QVariantList& values, int options = 0);
    bool Locate(const QString& fieldName, const QVariant& value, int options = 0)
    { return Locate(fieldName, QVariantList{value}, options); }

    using Bookmark = const void*;
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark b) const;
    void GotoBookmark(Bookmark b);   // DbError when the record no longer exists

    // --- Editing ---------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Takes the current record out as if the server no longer held it, for an
    // owner that deleted the row on the server itself: nothing enters the
    // change log and no record event runs; observers are told. Browse state
    // only; the cursor stays at the same row number (the last when it was).
    void DropCurrentRecord();
    bool Modified() const { return m_modified; }
    UpdateStatus updateStatus() const;   // of the current record

    // --- Change log ------------------------------------------------------
    int ChangeCount() const;
    void CancelUpdates();
    void MergeChangeLog();
    // The current record's change leaves the log as applied: for an owner that
    // wrote that one record to the server itself (the rest of the log stays).
    void MergeCurrentRecord();
    // Takes the values the server now holds for some fields of every record,
    // as a new fetch would give them, without fetching the records again:
    // nothing enters the change log and no record event runs; observers are
    // told once. Changes of other fields (a record being edited included)
    // stay as they are. `valores` is given each record's values and writes
    // the new values of `fields` (in that order) into its second argument; it
    // returns false when it has none for the record. Returns false and
    // changes nothing when it has none for some record, or when a record was
    // inserted, deleted or changed one of `fields` without applying it.
    // With `tem`, the check of every record asks it alone whether `valores`
    // has the record's values, and `valores` runs once per record (it must
    // then give them).
    using ValoresServidor = std::function<bool(const QVariantList& valores, QVariantList& novos)>;
    using TemValores = std::function<bool(const QVariantList& valores)>;
    bool RefreshFields(const QList<int>& fields, const ValoresServidor& valores, const TemValores& tem = {});
    void EmptyDataSet();
    // Applies the change log through the provider; returns the number of records
    // that failed. See DataSetProvider::ApplyUpdates.
    int ApplyUpdates(int maxErrors);

    // --- Filter and order --------------------------------------------------
    FilterFn Filter;
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool on);
    void refilter();                      // after changing Filter while filtered
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& names);  // "A;B", ascending; "" natural order
    // With an index: goes to the first record whose index fields are >= values.
    bool FindNearest(const QVariantList& values);

    // --- Observers ---------------------------------------------------------
    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- Events ------------------------------------------------------------
    // An exception thrown by a Before* event (the silent abort included) stops
    // the operation and reaches the caller.
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event AfterScroll;
    ReconcileEvent OnReconcileError;

    // --- Field access (through db::Field) ----------------------------------
    QVariant fieldValue(int index) const override;
    const QVariant* fieldValueRef(int index) const override;
    // The values fieldValueRef reads, all at once (empty without a record).
    const QVariantList& currentValues() const { return readValues(); }
    QVariant fieldOldValue(int index) const override;
    QVariant fieldNewValue(int index) const override;   // invalid when unchanged; a changed null is a null-pointer variant
    QVariant fieldCurValue(int index) const override;   // invalid unless the server's value conflicts
    void setFieldValue(int index, const QVariant& v) override;
    // Writes *values[i] into field fields[i] (n of them) of the record being
    // edited or inserted, each as setFieldValue writes it, in that order (a
    // refused value stops there, the earlier ones written); observers learn
    // of the record's change once.
    void setFieldValues(const int* fields, const QVariant* const* values, int n);

    // Rows as the grid shows them (0-based, a record being inserted included).
    int viewRowCount() const { return int(m_view.size()); }
    QVariant valueAt(int row, int fieldIndex) const;
    int currentRow() const { return m_pos; }   // -1 when empty

    // Values converted to a field's type (null stays null).
    QVariant coerce(int fieldIndex, const QVariant& v) const;

    void notifyDataSetChanged();

    struct Record;

private:
    friend class DataSetProvider;
    // --- For the provider ----------------------------------------------------
    // Records of the change log in the order they entered it.
    std::vector<Record*> changeLog() const;
    static UpdateKind kindOf(const Record& r);
    static const QVariantList& newValues(const Record& r);
    static const QVariantList& oldValues(const Record& r);
    // After a successful apply of a record: its change leaves the log.
    void mergeRecord(Record* r);
    // A failed record: keeps the server's row (nullptr: the row is gone) and asks
    // OnReconcileError (no handler: skip) with the dataset showing the record.
    ReconcileAction reconcile(Record* r, const ReconcileError& e, const QVariantList* serverRow);
    // Carries out what reconcile decided (raCancel, raRefresh, raMerge; raCorrect
    // and raSkip change nothing here).
    void applyReconcileAction(Record* r, ReconcileAction action, const QVariantList* serverRow);


    class ReadScope;
    QString errorText(const QString& message) const;
    void checkActive() const;
    void checkCanModify() const;
    void checkBrowseMode();
    void checkRequired();
    QVariant* valoresEditados();
    void escreveCampo(QVariant* valores, int index, const QVariant& v);
    void setState(DataSetState s);
    void fire(const Event& e) { if (e) e(*this); }
    void loadDefs(const QList<db::FieldDef>& defs);
    void openRows(const QList<QVariantList>* rows);
    void clearRows();
    void fetchAllRows();
    void positionFirst();
    void scroll(const std::function<void()>& move);
    void beginInsert(bool append);
    void dropPending();
    void repositionAfterPost(Record* r);
    void compact();
    void rebuildView(const Record* keep);
    bool passesFilter(Record* r);
    int compareByIndex(const Record* a, const Record* b) const;
    Record* current() const;
    const QVariantList& readValues() const;
    void notifyScrolled();
    void notifyState();
    void notifyRecord(int row);

    DataSetProvider* m_provider = nullptr;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Record>> m_store;   // natural order
    std::vector<Record*> m_view;                    // visible order
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    Record* m_pending = nullptr;        // record being inserted (in the view, not yet stored)
    std::unique_ptr<Record> m_pendingOwner;
    int m_posBeforeInsert = -1;
    bool m_pendingAppend = false;
    QVariantList m_editBuffer;          // values of the record being edited
    Record* m_readRecord = nullptr;     // filter or reconcile: fields read this record
    bool m_reconciling = false;
    quint64 m_logSeq = 0;
    bool m_filtered = false;
    QString m_indexFieldNames;
    std::vector<int> m_indexFields;
    std::vector<DataSetObserver*> m_observers;
    int m_disableCount = 0;
    bool m_moreRows = false;   // the provider still holds rows of this open
};

// The dataset's controls disabled for the guard's lifetime: a loop that posts
// many rows brings its grids up to date once, when the guard ends, also when
// the loop throws.
class ScopedDisableControls {
public:
    explicit ScopedDisableControls(ClientDataSet& ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~ScopedDisableControls() { m_ds.EnableControls(); }
    ScopedDisableControls(const ScopedDisableControls&) = delete;
    ScopedDisableControls& operator=(const ScopedDisableControls&) = delete;

private:
    ClientDataSet& m_ds;
};

// Provider flags of the windows' base: SetFlagField gives each named field exactly
// `flags` and clears its required mark; SetFlagKey gives the fields named in keys
// (exact, case-sensitive) in-update, in-where and in-key, and takes in-where from
// every other field.
void SetFlagField(db::DataSet& ds, const QStringList& fields, int flags);
void SetFlagKey(db::DataSet& ds, const QStringList& keys);

} // namespace kel::data
