// Translation of the Oracle SQL the system speaks into SQLite, on tokens, once
// per prepare. String literals, quoted identifiers and comments pass untouched.
//
// What is translated:
//  - schema-qualified names: TORVA_FIN.REMESSA -> TORVA_FIN__REMESSA (all schemas
//    live in one database file);
//  - [schema.]seq.NEXTVAL / CURRVAL -> KEL_NEXTVAL('SCHEMA.SEQ') / KEL_CURRVAL(...);
//  - SYSDATE, USER, UID, DUAL, DATE 'yyyy-mm-dd', MINUS;
//  - DELETE table WHERE (no FROM), SELECT ... FOR UPDATE (the clause is dropped:
//    one connection holds the database), UPDATE t A SET A.COL = ...;
//  - calls of registered host functions SCHEMA[.PACKAGE].NAME[(args)];
//  - a || b -> KEL_CONCAT(a, b) (null counts as '' as in Oracle);
//  - chains of + - * / -> KEL_CALC('N*N+D', ...): the host's decimal results,
//    nulls and date differences (5 / 2 = 2.5, where SQLite would divide two
//    integers as integers; a zero divisor is refused);
//  - INSERT / UPDATE values -> the target column's type (KEL_STORE, or the
//    parameter converted when bound);
//  - '' -> NULL (Oracle's empty text is null);
//  - TRUNC / ROUND / TO_CHAR of a date -> the date forms of those functions;
//  - WHERE ROWNUM = 0 -> WHERE 0 = 1 (a query that only learns its columns);
//  - anonymous blocks that call registered procedures or assign parameters;
//  - SET ROLE r IDENTIFIED BY p -> the procedure SYS.SET_ROLE(r, p);
//  - CREATE SEQUENCE / DROP SEQUENCE.
// Refused with a DbError naming the construct: ROWNUM (other uses), CONNECT BY,
// PRIOR, (+) outer joins, MERGE, DECLARE blocks, unknown procedures and unknown
// package functions, calls of functions Oracle does not have, LIMIT, a CASE
// whose results mix numbers, texts and dates (ORA-00932).
#include "platform/db/DbInternal.h"
#include <QRegularExpression>
#include <algorithm>

namespace kel::db::detail {

namespace {

// Deepest nesting of parentheses and CASE in one statement.
constexpr int kMaxNesting = 200;

const char* const kSchemas[] = {"TORVA", "TORVA_FIN", "TORVA_FIS", "TORVA_MAT", "TORVA_VEN", "TORVA_NFE", "TORVA_RH"};

// Words that may stand before "(" without being a function name, or end a
// select item without being an alias.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "VALUES", "AS", "ON", "JOIN", "INNER",
        "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "GROUP", "ORDER", "BY", "HAVING", "UNION", "ALL", "MINUS",
        "INTERSECT", "EXCEPT", "CASE", "WHEN", "THEN", "ELSE", "END", "IS", "NULL", "LIKE", "BETWEEN", "INTO",
        "SET", "UPDATE", "DELETE", "INSERT", "DISTINCT", "ASC", "DESC", "WITH", "TABLE", "VIEW", "INDEX",
        "CREATE", "DROP", "USING", "ESCAPE", "OVER", "PARTITION", "PRIMARY", "KEY", "REFERENCES", "CHECK",
        "UNIQUE", "CONSTRAINT", "DEFAULT", "FOR", "NULLS", "FIRST", "LAST", "RETURNING"};
    return k;
}

enum class T { Space, Comment, Ident, Quoted, String, Number, Param, Op };

struct Tok {
    T type;
    QString text;
    QString upper;      // identifiers and operators: upper-case text; quoted: inner text
    int match = -1;     // matching parenthesis (token index), CASE <-> END
    int param = -1;     // parameter index
    // Rewrites (rendering: pre + (replaced ? repl : text) + post).
    QString pre, post, repl;
    QString tail;   // after post: the output name added to a select item
    bool replaced = false;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The most arguments the engine takes in one call of a function
// (SQLITE_MAX_FUNCTION_ARG as the engine is built by default); a fused chain
// never passes it.
constexpr qsizetype kMaxCallArguments = 127;

class Translator {
public:
    Translator(Connection* c, const QString& sql) : m_conn(c), m_src(sql) {}

    Translation run();
    QStringList params()
    {
        tokenize();
        return out.params;
    }
    // Inferred types of the output columns of a SELECT (a view's text).
    QHash<QString, SqlType> hints()
    {
        tokenize();
        if (sig.isEmpty())
            return {};
        collectAliases(sig[0], sig.last());
        selectLists(sig[0], sig.last(), true);
        return out.columnHints;
    }

private:
    Connection* m_conn;
    QString m_src;
    bool m_typesFresh = false;
    QList<Tok> t;
    QList<int> sig;            // indices of significant tokens
    QHash<int, int> sigPos;    // token index -> position in sig
    Translation out;
    QHash<QString, int> paramIndex;   // upper-case name -> index
    QHash<QString, QString> aliases;  // upper alias -> sqlite table name

    // ---- tokens
    void tokenize();
    [[noreturn]] void refuse(const QString& what) const
    {
        throw DbError(QStringLiteral("Construção SQL não suportada: %1").arg(what));
    }
    int nextSig(int i) const
    {
        auto it = sigPos.constFind(i);
        int p = it == sigPos.constEnd() ? -1 : *it;
        if (p < 0) {
            for (int j = i + 1; j < t.size(); ++j)
                if (t[j].type != T::Space && t[j].type != T::Comment)
                    return j;
            return -1;
        }
        return p + 1 < sig.size() ? sig[p + 1] : -1;
    }
    int prevSig(int i) const
    {
        auto it = sigPos.constFind(i);
        if (it == sigPos.constEnd()) {
            for (int j = i - 1; j >= 0; --j)
                if (t[j].type != T::Space && t[j].type != T::Comment)
                    return j;
            return -1;
        }
        return *it > 0 ? sig[*it - 1] : -1;
    }
    bool is(int i, const char* op) const { return i >= 0 && i < t.size() && (t[i].type == T::Op || t[i].type == T::Ident) && t[i].upper == QLatin1String(op); }
    // A call of the dialect's function `name` not yet rewritten: the word, not
    // qualified (a package's function of the same name is not it), then "(".
    bool plainCall(int k, const char* name) const
    {
        return k >= 0 && t[k].type == T::Ident && t[k].upper == QLatin1String(name) && !t[k].replaced
               && (prevSig(k) < 0 || !is(prevSig(k), ".")) && is(nextSig(k), "(");
    }
    bool isWord(int i) const { return i >= 0 && t[i].type == T::Ident; }
    bool isKeyword(int i) const { return isWord(i) && keywords().contains(t[i].upper); }
    bool isOperandEnd(int i) const
    {
        if (i < 0)
            return false;
        switch (t[i].type) {
        case T::Quoted:
        case T::String:
        case T::Number:
        case T::Param:
            return true;
        case T::Ident:
            return !keywords().contains(t[i].upper) || t[i].upper == u"NULL" || t[i].upper == u"END";
        case T::Op:
            return t[i].text == u")";
        default:
            return false;
        }
    }

    // ---- passes
    void translateRange(int from, int to);   // token indices, inclusive
    void chains(int from, int to);
    void concat(int from, int to);
    void wrapOperands(const QList<QPair<int, int>>& operands, qsizetype a, qsizetype b, const QString& leaf, qsizetype perLeaf);
    void division(int from, int to);
    void arithmetic(int from, int to);
    void trimFrom(int from, int to);
    void zerosChains(int from, int to);
    void roundedTexts(int from, int to);
    bool unwrapProduct(int primeiro, int ultimo);
    void padToLength(int from, int to);
    void nvlInline(int from, int to);
    bool untouched(int a, int b) const;
    bool neverEmpty(int a, int b) const;
    bool smallInteger(int a, int b) const;
    bool sameText(int a1, int b1, int a2, int b2) const;
    void casts(int from, int to);
    void nullsOrder(int from, int to);
    void implicitConversions(int from, int to);
    int comparandLeft(int op) const;
    int comparandRight(int op) const;
    int chainLeft(int op) const;
    int chainRight(int op) const;
    bool isBinaryArith(int k) const;
    void functionsOnDates(int from, int to);
    void collectAliases(int from, int to);
    void selectLists(int from, int to, bool topLevel);
    QString render(int from, int to, QList<int>* usedParams) const;

    // ---- inference
    SqlType infer(int a, int b);
    SqlType inferFunction(const QString& name, int open);
    SqlType columnType(const QList<QString>& parts);
    QList<QPair<int, int>> args(int open) const;   // argument ranges (sig token indices) of a call
    QList<QPair<int, int>> caseBranches(int caseTok) const;   // result ranges of a CASE
    void caseTypes(int from, int to);

    int operandStart(int k) const;
    int operandEnd(int k) const;
    int primaryStart(int j) const;
    int primaryEnd(int j) const;
    int chainStart(int j) const;
    int chainEnd(int j) const;

    void writeTargets(int last);
    QList<QPair<int, int>> selectItems(int selectTok, int to, bool* compound) const;
    void blockStatement(int from, int to);
    void setRole();
    void sequenceDdl(bool create);
    QList<QString> chainParts(int a, int b) const;
};

void Translator::tokenize()
{
    const QString& s = m_src;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        Tok tk{T::Op, {}, {}};
        int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            tk.type = T::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            tk.type = T::Comment;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            tk.type = T::Comment;
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tk.type = T::String;
        } else if (c == u'"') {
            int e = s.indexOf(u'"', i + 1);
            i = e < 0 ? n : e + 1;
            tk.type = T::Quoted;
        } else if (isIdentStart(c)) {
            while (i < n && isIdentChar(s[i]))
                ++i;
            tk.type = T::Ident;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == u'.' && !(i + 1 < n && s[i + 1] == u'.')) {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E') && i + 1 < n
                && (s[i + 1].isDigit() || ((s[i + 1] == u'+' || s[i + 1] == u'-') && i + 2 < n && s[i + 2].isDigit()))) {
                i += 2;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            tk.type = T::Number;
        } else if (c == u':' && i + 1 < n && (isIdentChar(s[i + 1])) && !(i > 0 && s[i - 1] == u':')) {
            ++i;
            while (i < n && isIdentChar(s[i]))
                ++i;
            tk.type = T::Param;
        } else {
            static const char* const two[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "::", "^=", "**"};
            bool matched = false;
            for (const char* op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                ++i;
            tk.type = T::Op;
        }
        tk.text = s.mid(start, i - start);
        if (tk.type == T::Ident || tk.type == T::Op)
            tk.upper = tk.text.toUpper();
        else if (tk.type == T::Quoted)
            tk.upper = tk.text.mid(1, tk.text.size() - 2);
        if (tk.type == T::Param) {
            const QString name = tk.text.mid(1);
            const QString key = name.toUpper();
            auto it = paramIndex.constFind(key);
            if (it == paramIndex.constEnd()) {
                tk.param = int(out.params.size());
                paramIndex.insert(key, tk.param);
                out.params.append(name);
            } else {
                tk.param = *it;
            }
        }
        t.append(tk);
    }
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].type != T::Space && t[k].type != T::Comment) {
            sigPos.insert(k, int(sig.size()));
            sig.append(k);
        }
    }
    // Parentheses and CASE ... END. The passes walk nested expressions
    // recursively: a depth beyond any the system writes is refused here.
    QList<int> parens, cases;
    for (int k : sig) {
        if (parens.size() + cases.size() > kMaxNesting)
            throw DbError(QStringLiteral("Expressão SQL aninhada demais (mais de %1 níveis de parênteses e CASE)").arg(kMaxNesting));
        if (t[k].type == T::Op && t[k].text == u"(") {
            parens.append(k);
        } else if (t[k].type == T::Op && t[k].text == u")") {
            if (parens.isEmpty())
                throw DbError(QStringLiteral("Parêntese sem par no texto SQL"));
            int o = parens.takeLast();
            t[o].match = k;
            t[k].match = o;
        } else if (t[k].type == T::Ident && t[k].upper == u"CASE") {
            cases.append(k);
        } else if (t[k].type == T::Ident && t[k].upper == u"END" && !cases.isEmpty()) {
            int o = cases.takeLast();
            t[o].match = k;
            t[k].match = o;
        }
    }
    if (!parens.isEmpty())
        throw DbError(QStringLiteral("Parêntese sem par no texto SQL"));
}

QList<QString> Translator::chainParts(int a, int b) const
{
    QList<QString> parts;
    for (int k = a; k >= 0 && k <= b; k = nextSig(k))
        if (t[k].type == T::Ident || t[k].type == T::Quoted)
            parts.append(t[k].upper);
    return parts;
}

int Translator::chainStart(int j) const
{
    while (true) {
        int p = prevSig(j);
        if (p >= 0 && is(p, ".")) {
            int q = prevSig(p);
            if (q >= 0 && (t[q].type == T::Ident || t[q].type == T::Quoted)) {
                j = q;
                continue;
            }
        }
        return j;
    }
}

int Translator::chainEnd(int j) const
{
    while (true) {
        int p = nextSig(j);
        if (p >= 0 && is(p, ".")) {
            int q = nextSig(p);
            if (q >= 0 && (t[q].type == T::Ident || t[q].type == T::Quoted || (t[q].type == T::Op && t[q].text == u"*"))) {
                j = q;
                continue;
            }
        }
        return j;
    }
}

int Translator::primaryStart(int j) const
{
    if (t[j].type == T::Op && t[j].text == u")") {
        int o = t[j].match;
        int p = prevSig(o);
        // f(...) OVER (...): the window belongs to the call before it.
        if (p >= 0 && is(p, "OVER")) {
            int q = prevSig(p);
            if (q >= 0 && t[q].type == T::Op && t[q].text == u")")
                return primaryStart(q);
        }
        if (p >= 0 && (t[p].type == T::Ident || t[p].type == T::Quoted) && !isKeyword(p))
            return chainStart(p);
        return o;
    }
    if (t[j].type == T::Ident && t[j].upper == u"END" && t[j].match >= 0)
        return t[j].match;
    if (t[j].type == T::Ident || t[j].type == T::Quoted)
        return chainStart(j);
    return j;
}

int Translator::primaryEnd(int j) const
{
    if (t[j].type == T::Op && t[j].text == u"(")
        return t[j].match;
    if (t[j].type == T::Ident && t[j].upper == u"CASE" && t[j].match >= 0)
        return t[j].match;
    if (t[j].type == T::Ident || t[j].type == T::Quoted) {
        int e = chainEnd(j);
        int n = nextSig(e);
        if (n >= 0 && t[n].type == T::Op && t[n].text == u"(" && !isKeyword(e)) {
            int close = t[n].match;
            int over = nextSig(close);
            if (over >= 0 && is(over, "OVER") && is(nextSig(over), "("))
                return t[nextSig(over)].match;
            return close;
        }
        return e;
    }
    return j;
}

static bool isArith(const QString& s) { return s == u"*" || s == u"/" || s == u"+" || s == u"-"; }

int Translator::operandStart(int k) const
{
    int j = prevSig(k);
    if (j < 0 || !isOperandEnd(j))
        throw DbError(QStringLiteral("Operador || sem operando à esquerda"));
    while (true) {
        j = primaryStart(j);
        int p = prevSig(j);
        while (p >= 0 && (is(p, "-") || is(p, "+")) && !isOperandEnd(prevSig(p))) {
            j = p;
            p = prevSig(p);
        }
        if (p >= 0 && t[p].type == T::Op && isArith(t[p].text)) {
            int q = prevSig(p);
            if (q >= 0 && isOperandEnd(q)) {
                j = q;
                continue;
            }
        }
        return j;
    }
}

int Translator::operandEnd(int k) const
{
    int j = nextSig(k);
    while (true) {
        while (j >= 0 && (is(j, "-") || is(j, "+")))
            j = nextSig(j);
        if (j < 0)
            throw DbError(QStringLiteral("Operador || sem operando à direita"));
        j = primaryEnd(j);
        int n = nextSig(j);
        if (n >= 0 && t[n].type == T::Op && isArith(t[n].text) && nextSig(n) >= 0) {
            j = nextSig(n);
            continue;
        }
        return j;
    }
}

QList<QPair<int, int>> Translator::args(int open) const
{
    QList<QPair<int, int>> r;
    const int close = t[open].match;
    int a = nextSig(open);
    if (a == close)
        return r;
    int k = a;
    while (k >= 0 && k != close) {
        if (t[k].type == T::Op && t[k].text == u"(") {
            k = nextSig(t[k].match);
            continue;
        }
        if (t[k].type == T::Op && t[k].text == u",") {
            r.append({a, prevSig(k)});
            a = nextSig(k);
        }
        k = nextSig(k);
    }
    r.append({a, prevSig(close)});
    return r;
}

// ---- type inference ---------------------------------------------------------
QList<QPair<int, int>> Translator::caseBranches(int caseTok) const
{
    // The result expressions (after THEN and ELSE) of one CASE ... END.
    QList<QPair<int, int>> r;
    const int end = t[caseTok].match;
    for (int k = nextSig(caseTok); k >= 0 && k < end; k = nextSig(k)) {
        if ((t[k].type == T::Op && t[k].text == u"(") || (t[k].type == T::Ident && t[k].upper == u"CASE" && t[k].match >= 0)) {
            k = t[k].match;
            continue;
        }
        if (!(is(k, "THEN") || is(k, "ELSE")))
            continue;
        const int s = nextSig(k);
        int e = -1;
        for (int m = s; m >= 0 && m < end; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                e = m;
                continue;
            }
            if (is(m, "WHEN") || is(m, "ELSE") || is(m, "END"))
                break;
            e = m;
        }
        if (s >= 0 && e >= s)
            r.append({s, e});
        k = e >= 0 ? e : k;
    }
    return r;
}

static const char* typeName(SqlType ty)
{
    switch (ty) {
    case SqlType::Number:
        return "NUMBER";
    case SqlType::Text:
        return "CHAR";
    case SqlType::Date:
        return "DATE";
    default:
        return "?";
    }
}

void Translator::caseTypes(int from, int to)
{
    // The host refuses a CASE whose results are of different types (a number
    // in one branch, a text in another); the engine would return either
    // without a word, so the statement is refused here as the host does.
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(t[k].type == T::Ident && t[k].upper == u"CASE" && t[k].match >= 0))
            continue;
        SqlType first = SqlType::Unknown;
        for (const auto& r : caseBranches(k)) {
            const SqlType ty = infer(r.first, r.second);
            if (ty == SqlType::Unknown)
                continue;
            if (first == SqlType::Unknown)
                first = ty;
            else if (ty != first)
                throw DbError(QStringLiteral("ORA-00932: tipos de dados inconsistentes: esperado %1 obtido %2 (resultados do CASE: %3)")
                                  .arg(QLatin1String(typeName(first)), QLatin1String(typeName(ty)),
                                       render(r.first, r.second, nullptr).simplified()));
        }
    }
}


SqlType Translator::columnType(const QList<QString>& partsIn)
{
    auto& ci = m_conn->impl();
    if (!m_typesFresh) {
        ci.refreshColumnTypes();   // once per translation: the schema does not change meanwhile
        m_typesFresh = true;
    }
    QList<QString> parts = partsIn;
    if (parts.size() >= 3 && isSchemaName(parts[0]))
        parts = {mangleObject(parts[0], parts[1]), parts[2]};
    QString decl;
    const QString col = parts.last();
    if (parts.size() >= 2) {
        QString table = aliases.value(parts[parts.size() - 2], parts[parts.size() - 2]);
        decl = ci.tableColumns.value(table).value(col);
    } else {
        // An unqualified name: the statement's tables that have the column, when
        // they agree (else any table's declaration of that name).
        QString only;
        bool ambiguous = false;
        for (const QString& table : aliases) {
            const QString d = ci.tableColumns.value(table).value(col);
            if (d.isEmpty() || d == only)
                continue;
            ambiguous = !only.isEmpty();
            only = d;
        }
        if (!ambiguous)
            decl = only;
    }
    if (decl.isEmpty())
        decl = ci.anyColumnType.value(col);
    if (decl.isEmpty())
        return SqlType::Unknown;
    if (decl.startsWith(u"DATE") || decl.startsWith(u"TIMESTAMP"))
        return SqlType::Date;
    if (decl.contains(u"CHAR") || decl.contains(u"CLOB") || decl.contains(u"TEXT"))
        return SqlType::Text;
    if (decl.startsWith(u"NUMBER") || decl.contains(u"INT") || decl.startsWith(u"FLOAT") || decl.startsWith(u"DEC")
        || decl.startsWith(u"NUMERIC") || decl.startsWith(u"REAL") || decl.startsWith(u"DOUBLE"))
        return SqlType::Number;
    return SqlType::Unknown;
}

SqlType Translator::inferFunction(const QString& name, int open)
{
    static const QSet<QString> dateFns = {"SYSDATE", "TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "KEL_SYSDATE",
                                          "KEL_TRUNC_DATE", "KEL_ROUND_DATE"};
    static const QSet<QString> textFns = {"TO_CHAR", "SUBSTR", "LPAD", "RPAD", "UPPER", "LOWER", "TRIM", "LTRIM",
                                          "RTRIM", "REPLACE", "TRANSLATE", "CHR", "CONCAT", "INITCAP", "KEL_ZEROS"};
    static const QSet<QString> numFns = {"TO_NUMBER", "LENGTH", "INSTR", "MOD", "ABS", "CEIL", "FLOOR", "POWER",
                                         "SIGN", "ASCII", "COUNT", "SUM", "AVG", "MONTHS_BETWEEN",
                                         "ROW_NUMBER", "RANK", "DENSE_RANK"};
    static const QSet<QString> firstArgFns = {"TRUNC", "ROUND", "MAX", "MIN", "GREATEST", "LEAST"};
    if (dateFns.contains(name))
        return SqlType::Date;
    if (name == u"KEL_CALC") {
        // A translated chain (a view's stored text): a date when its date terms
        // do not cancel out, as for the chain itself.
        const auto a = args(open);
        if (a.isEmpty() || t[a[0].first].type != T::String)
            return SqlType::Number;
        const QString pattern = t[a[0].first].text.mid(1, t[a[0].first].text.size() - 2);
        int dates = 0, sign = 1;
        bool single = true, date = false;
        for (int i = 0; i <= pattern.size(); ++i) {
            const QChar c = i < pattern.size() ? pattern[i] : QChar(u'+');
            if (c == u'D' || c == u'N') {
                date = c == u'D';
            } else if (c == u'*' || c == u'/') {
                single = false;
            } else {
                if (single && date)
                    dates += sign;
                sign = c == u'-' ? -1 : 1;
                single = true;
                date = false;
            }
        }
        return dates == 1 ? SqlType::Date : SqlType::Number;
    }
    if (textFns.contains(name))
        return SqlType::Text;
    if (numFns.contains(name))
        return SqlType::Number;
    const auto a = args(open);
    if (firstArgFns.contains(name) && !a.isEmpty()) {
        SqlType r = infer(a[0].first, a[0].second);
        if ((name == u"TRUNC" || name == u"ROUND") && r != SqlType::Date)
            return SqlType::Number;
        return r;
    }
    if ((name == u"NVL" || name == u"COALESCE") && !a.isEmpty()) {
        for (const auto& r : a) {
            SqlType ty = infer(r.first, r.second);
            if (ty != SqlType::Unknown)
                return ty;
        }
        return SqlType::Unknown;
    }
    if (name == u"NVL2" && a.size() >= 2)
        return infer(a[1].first, a[1].second);
    if (name == u"DECODE" && a.size() >= 3) {
        for (int i = 2; i < a.size(); i += 2) {
            SqlType ty = infer(a[i].first, a[i].second);
            if (ty != SqlType::Unknown)
                return ty;
        }
        if (a.size() % 2 == 0)
            return infer(a.last().first, a.last().second);
        return SqlType::Unknown;
    }
    if (name == u"CAST" && !a.isEmpty()) {
        // CAST(x AS type)
        for (int k = a[0].first; k >= 0 && k <= a[0].second; k = nextSig(k)) {
            if (is(k, "AS")) {
                int ty = nextSig(k);
                if (ty >= 0 && t[ty].upper.startsWith(u"DATE"))
                    return SqlType::Date;
                if (ty >= 0 && (t[ty].upper.contains(u"CHAR")))
                    return SqlType::Text;
                return SqlType::Number;
            }
        }
    }
    return SqlType::Unknown;
}

SqlType Translator::infer(int a, int b)
{
    if (a < 0 || b < 0 || a > b)
        return SqlType::Unknown;
    while (t[a].type == T::Op && t[a].text == u"(" && t[a].match == b) {
        a = nextSig(a);
        b = prevSig(b);
        if (a < 0 || b < 0 || a > b)
            return SqlType::Unknown;
    }
    // Top-level operators.
    QList<QPair<int, int>> operands;
    QList<QString> ops;
    int opStart = a;
    bool comparison = false;
    for (int k = a; k >= 0 && k <= b; k = nextSig(k)) {
        if (t[k].type == T::Op && t[k].text == u"(") {
            k = t[k].match;
            continue;
        }
        if (t[k].type == T::Ident && t[k].upper == u"CASE" && t[k].match >= 0) {
            k = t[k].match;
            continue;
        }
        if (t[k].type == T::Op) {
            if (t[k].text == u"||")
                return SqlType::Text;
            if (isArith(t[k].text) && k != opStart && isOperandEnd(prevSig(k))) {
                operands.append({opStart, prevSig(k)});
                ops.append(t[k].text);
                opStart = nextSig(k);
                continue;
            }
            if (t[k].text == u"=" || t[k].text == u"<" || t[k].text == u">" || t[k].text == u"<=" || t[k].text == u">="
                || t[k].text == u"<>" || t[k].text == u"!=")
                comparison = true;
        } else if (t[k].type == T::Ident && (t[k].upper == u"AND" || t[k].upper == u"OR" || t[k].upper == u"LIKE")) {
            comparison = true;
        }
    }
    if (comparison)
        return SqlType::Number;
    if (!ops.isEmpty()) {
        operands.append({opStart, b});
        QList<SqlType> types;
        for (const auto& o : operands)
            types.append(infer(o.first, o.second));
        // Products and quotients are numbers; a sum is a date when its date
        // terms do not cancel out (date + n, date - n; date - date is a number).
        int dates = 0;
        int sign = 1;
        bool product = false;
        for (int i = 0; i < types.size(); ++i) {
            const bool inProduct = product || (i < ops.size() && (ops[i] == u"*" || ops[i] == u"/"));
            if (!inProduct && types[i] == SqlType::Date)
                dates += sign;
            if (i < ops.size()) {
                product = ops[i] == u"*" || ops[i] == u"/";
                if (!product)
                    sign = ops[i] == u"-" ? -1 : 1;
            }
        }
        return dates == 1 ? SqlType::Date : SqlType::Number;
    }
    // One primary, possibly with a unary sign.
    if (is(a, "-") || is(a, "+"))
        return SqlType::Number;
    switch (t[a].type) {
    case T::Number:
        return SqlType::Number;
    case T::String:
        return SqlType::Text;
    case T::Param:
        return SqlType::Unknown;
    case T::Ident:
    case T::Quoted: {
        if (t[a].type == T::Ident && t[a].upper == u"CASE") {
            // Type of the first branch whose type is known (the branches agree:
            // caseTypes refuses a CASE whose branches mix types).
            for (const auto& r : caseBranches(a)) {
                SqlType ty = infer(r.first, r.second);
                if (ty != SqlType::Unknown)
                    return ty;
            }
            return SqlType::Unknown;
        }
        if (t[a].type == T::Ident && t[a].upper == u"DATE" && nextSig(a) >= 0 && t[nextSig(a)].type == T::String)
            return SqlType::Date;
        const int e = chainEnd(a);
        const QList<QString> parts = chainParts(a, e);
        const int n = nextSig(e);
        if (n >= 0 && n <= b && t[n].type == T::Op && t[n].text == u"(") {
            if (parts.size() == 1)
                return inferFunction(parts[0], n);
            return SqlType::Unknown;   // host function
        }
        if (parts.size() == 1) {
            if (parts[0] == u"SYSDATE")
                return SqlType::Date;
            if (parts[0] == u"USER")
                return SqlType::Text;
            if (parts[0] == u"UID" || parts[0] == u"ROWNUM")
                return SqlType::Number;
            if (parts[0] == u"NULL")
                return SqlType::Unknown;
        }
        if (parts.last() == u"NEXTVAL" || parts.last() == u"CURRVAL")
            return SqlType::Number;
        return columnType(parts);
    }
    default:
        return SqlType::Unknown;
    }
}

// ---- passes -------------------------------------------------------------------

void Translator::collectAliases(int from, int to)
{
    static const QSet<QString> afterTable = {"WHERE", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "ON",
                                             "ORDER", "GROUP", "UNION", "MINUS", "EXCEPT", "INTERSECT", "HAVING",
                                             "CONNECT", "START", "SET", "USING", "NATURAL", "FOR", "WITH"};
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(is(k, "FROM") || is(k, "JOIN") || is(k, "UPDATE") || is(k, "INTO")))
            continue;
        int a = nextSig(k);
        while (a >= 0 && a <= to) {
            if (t[a].type == T::Op && t[a].text == u"(") {
                a = nextSig(t[a].match);
            } else if (t[a].type == T::Ident || t[a].type == T::Quoted) {
                int e = chainEnd(a);
                QList<QString> parts = chainParts(a, e);
                QString table = parts.size() >= 2 && isSchemaName(parts[0]) ? mangleObject(parts[0], parts[1]) : parts.last();
                aliases.insert(parts.last(), table);
                a = nextSig(e);
                if (a >= 0 && is(a, "AS"))
                    a = nextSig(a);
                if (a >= 0 && (t[a].type == T::Ident || t[a].type == T::Quoted) && !afterTable.contains(t[a].upper)
                    && !keywords().contains(t[a].upper)) {
                    aliases.insert(t[a].upper, table);
                    a = nextSig(a);
                }
                (void)0;
            } else {
                break;
            }
            if (a >= 0 && a <= to && is(a, ",") && is(k, "FROM")) {
                a = nextSig(a);
                continue;
            }
            break;
        }
    }
}

void Translator::chains(int from, int to)
{
    auto& ci = m_conn->impl();
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        Tok& tk = t[k];
        if (tk.type == T::Op && tk.text == u"(") {
            int a = nextSig(k);
            int b = a >= 0 ? nextSig(a) : -1;
            if (is(a, "+") && b >= 0 && t[b].text == u")")
                refuse(QStringLiteral("junção externa (+); use a forma ANSI (LEFT JOIN)"));
            continue;
        }
        if (tk.type == T::String && tk.text == u"''") {
            tk.repl = QStringLiteral("NULL");
            tk.replaced = true;
            continue;
        }
        if (tk.type != T::Ident && tk.type != T::Quoted)
            continue;
        const int p = prevSig(k);
        if (p >= 0 && is(p, "."))
            continue;   // inside a chain handled from its start
        const int e = chainEnd(k);
        const QList<QString> parts = chainParts(k, e);
        const int n = nextSig(e);
        const bool call = n >= 0 && t[n].type == T::Op && t[n].text == u"(";
        auto replaceChain = [&](const QString& text) {
            for (int m = k; m >= 0 && m <= e; m = nextSig(m)) {
                t[m].repl.clear();
                t[m].replaced = true;
            }
            // Drop any blanks inside the chain too.
            for (int m = k + 1; m < e; ++m)
                if (t[m].type == T::Space || t[m].type == T::Comment) {
                    t[m].repl.clear();
                    t[m].replaced = true;
                }
            t[k].repl = text;
        };
        const QString full = QStringList(parts).join(u'.');
        if (parts.size() == 1 && tk.type == T::Ident) {
            const QString& w = parts[0];
            // A call of a function Oracle does not have (SQLite's own IFNULL,
            // strftime, ...) would run here and fail on the host's server.
            if (call && !isKeyword(k) && !isOracleFunction(w) && !isTypeName(w)) {
                const bool objectContext = p >= 0 && (is(p, "INTO") || is(p, "TABLE") || is(p, "ON") || is(p, "REFERENCES") || is(p, "VIEW") || is(p, "INDEX"));
                if (!objectContext)
                    refuse(QStringLiteral("função %1").arg(w));
            }
            if (w == u"LIMIT" && n >= 0 && (t[n].type == T::Number || t[n].type == T::Param))
                refuse(QStringLiteral("LIMIT"));
            if (w == u"SYSDATE" || w == u"USER" || w == u"UID") {
                if (call)
                    continue;
                QString fn = w == u"SYSDATE" ? QStringLiteral("KEL_SYSDATE()") : w == u"USER" ? QStringLiteral("KEL_USER()") : QStringLiteral("KEL_UID()");
                if (p >= 0 && is(p, "DEFAULT"))
                    fn = u'(' + fn + u')';
                replaceChain(fn);
            } else if (w == u"ROWNUM") {
                // "WHERE ROWNUM = 0" (or "AND ROWNUM = 0"): no rows; anything else is refused.
                int eq = nextSig(k), zero = eq >= 0 ? nextSig(eq) : -1;
                if (p >= 0 && (is(p, "WHERE") || is(p, "AND")) && is(eq, "=") && zero >= 0 && t[zero].text == u"0") {
                    tk.repl = QStringLiteral("0");
                    tk.replaced = true;
                    t[zero].repl = QStringLiteral("1");
                    t[zero].replaced = true;
                    k = zero;
                    continue;
                }
                refuse(QStringLiteral("ROWNUM"));
            } else if (w == u"CONNECT" && is(n, "BY")) {
                refuse(QStringLiteral("CONNECT BY"));
            } else if (w == u"PRIOR") {
                refuse(QStringLiteral("PRIOR"));
            } else if (w == u"DUAL" && p >= 0 && (is(p, "FROM") || is(p, "JOIN") || is(p, ","))) {
                // "FROM DUAL D": the alias that follows names the row source.
                const bool aliased = n >= 0 && (t[n].type == T::Ident || t[n].type == T::Quoted) && !keywords().contains(t[n].upper)
                                     && !QSet<QString>{"CONNECT", "START", "NATURAL"}.contains(t[n].upper);
                replaceChain(aliased ? QStringLiteral("(SELECT 'X' AS DUMMY)") : QStringLiteral("(SELECT 'X' AS DUMMY) DUAL"));
            } else if (w == u"MINUS") {
                tk.repl = QStringLiteral("EXCEPT");
                tk.replaced = true;
            } else if (w == u"DATE" && n >= 0 && t[n].type == T::String) {
                tk.repl = QStringLiteral("KEL_DATE_LITERAL(");
                tk.replaced = true;
                t[n].post += u')';
                k = n;
            } else if (w == u"FOR" && is(n, "UPDATE")) {
                // SELECT ... FOR UPDATE [OF ...] [NOWAIT]: a single connection needs no row locks.
                for (int m = k; m >= 0 && m <= to; m = nextSig(m)) {
                    if (is(m, ";"))
                        break;
                    t[m].repl.clear();
                    t[m].replaced = true;
                }
                return;
            }
            continue;
        }
        if (parts.size() < 2)
            continue;
        const QString last = parts.last();
        if (last == u"NEXTVAL" || last == u"CURRVAL") {
            const QString seq = QStringList(parts.mid(0, parts.size() - 1)).join(u'.');
            if (!ci.sequenceExists(seq))
                throw DbError(QStringLiteral("ORA-02289: a sequência não existe: %1").arg(seq));
            if (last == u"NEXTVAL")
                out.advancesSequence = true;
            replaceChain(QStringLiteral("KEL_%1('%2')").arg(last, seq));
            continue;
        }
        if (ci.functions.contains(full)) {
            replaceChain(hostFunctionSqlName(full) + (call ? QString() : QStringLiteral("()")));
            if (call) {
                // Date arguments reach the host function as dates.
                for (const auto& r : args(n))
                    if (infer(r.first, r.second) == SqlType::Date) {
                        t[r.first].pre += QStringLiteral("KEL_DATEARG(");
                        t[r.second].post += u')';
                    }
            }
            continue;
        }
        const bool schema = isSchemaName(parts[0]);
        if (call) {
            const bool tableContext = p >= 0 && (is(p, "INTO") || is(p, "TABLE") || is(p, "ON") || is(p, "REFERENCES") || is(p, "VIEW") || is(p, "INDEX"));
            if (!(schema && parts.size() == 2 && (tableContext || ci.tableExists(mangleObject(parts[0], parts[1])))))
                throw DbError(QStringLiteral("Função ou procedimento desconhecido: %1").arg(full));
        }
        if (schema) {
            QString name = mangleObject(parts[0], parts[1]);
            if (t[k].type == T::Quoted)
                name = u'"' + name + u'"';
            QString rest;
            for (int i = 2; i < parts.size(); ++i)
                rest += u'.' + parts[i];
            replaceChain(name + rest);
        }
    }
}

void Translator::functionsOnDates(int from, int to)
{
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (t[k].type != T::Ident)
            continue;
        const QString& w = t[k].upper;
        if (w != u"TRUNC" && w != u"ROUND" && w != u"TO_CHAR")
            continue;
        int n = nextSig(k);
        if (!(n >= 0 && t[n].type == T::Op && t[n].text == u"("))
            continue;
        if (prevSig(k) >= 0 && is(prevSig(k), "."))
            continue;
        const auto a = args(n);
        if (a.isEmpty())
            continue;
        if (infer(a[0].first, a[0].second) == SqlType::Date) {
            t[k].repl = QStringLiteral("KEL_%1_DATE").arg(w);
            t[k].replaced = true;
        }
    }
}

void Translator::concat(int from, int to)
{
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(t[k].type == T::Op && t[k].text == u"||") || t[k].replaced)
            continue;
        int start = operandStart(k);
        QList<QPair<int, int>> operands;
        operands.append({start, prevSig(k)});
        int op = k;
        while (true) {
            int end = operandEnd(op);
            operands.append({nextSig(op), end});
            t[op].repl = QStringLiteral(",");
            t[op].replaced = true;
            int n = nextSig(end);
            if (n >= 0 && t[n].type == T::Op && t[n].text == u"||") {
                op = n;
                continue;
            }
            break;
        }
        // Pads alone (LPAD(x, n, c) || LPAD(y, m, d) ..., a key of numbers):
        // one call of KEL_LPADS(x, n, c, y, m, d ...), the same text.
        bool pads = true;
        for (const auto& o : operands) {
            const int open = nextSig(o.first);
            pads = pads && plainCall(o.first, "LPAD") && t[o.first].pre.isEmpty()
                   && t[open].match == o.second && untouched(open, open) && !t[o.second].replaced && t[o.second].pre.isEmpty()
                   && t[o.second].post.isEmpty() && args(open).size() == 3;
        }
        if (pads) {
            for (const auto& o : operands)
                for (int m : {o.first, nextSig(o.first), o.second}) {
                    t[m].repl.clear();
                    t[m].replaced = true;
                }
        }
        // (pads take three arguments each)
        wrapOperands(operands, 0, operands.size(), pads ? QStringLiteral("KEL_LPADS(") : QStringLiteral("KEL_CONCAT("),
                     pads ? kMaxCallArguments / 3 : kMaxCallArguments);
        for (const auto& o : operands) {
            if (infer(o.first, o.second) == SqlType::Date) {
                t[o.first].pre += QStringLiteral("KEL_TO_CHAR_DATE(");
                t[o.second].post += u')';
            }
        }
    }
}

// The call `leaf` over operands [a, b), when the engine takes them in one call;
// a longer chain becomes a KEL_CONCAT of such calls (of KEL_CONCATs of them,
// as deep as it takes), the same text. The opening texts go outermost first.
void Translator::wrapOperands(const QList<QPair<int, int>>& operands, qsizetype a, qsizetype b, const QString& leaf,
                              qsizetype perLeaf)
{
    const qsizetype n = b - a;
    if (n <= perLeaf) {
        t[operands[a].first].pre += leaf;
        t[operands[b - 1].second].post += u')';
        return;
    }
    qsizetype part = perLeaf;
    while ((n + part - 1) / part > kMaxCallArguments)
        part *= kMaxCallArguments;
    t[operands[a].first].pre += QStringLiteral("KEL_CONCAT(");
    t[operands[b - 1].second].post += u')';
    for (qsizetype c = a; c < b; c += part)
        wrapOperands(operands, c, std::min(b, c + part), leaf, perLeaf);
}

bool Translator::isBinaryArith(int k) const
{
    return k >= 0 && t[k].type == T::Op && isArith(t[k].text) && !t[k].replaced && isOperandEnd(prevSig(k)) && nextSig(k) >= 0;
}

int Translator::chainLeft(int op) const
{
    // The first token of the chain of operands joined by + - * / that ends at op.
    int j = prevSig(op);
    while (true) {
        j = primaryStart(j);
        int p = prevSig(j);
        if (t[j].type == T::String && p >= 0 && is(p, "DATE")) {   // DATE 'yyyy-mm-dd'
            j = p;
            p = prevSig(j);
        }
        while (p >= 0 && (is(p, "-") || is(p, "+")) && !isOperandEnd(prevSig(p))) {
            j = p;
            p = prevSig(p);
        }
        if (p >= 0 && isBinaryArith(p)) {
            j = prevSig(p);
            continue;
        }
        return j;
    }
}

int Translator::chainRight(int op) const
{
    int j = nextSig(op);
    while (true) {
        while (j >= 0 && (is(j, "-") || is(j, "+")))
            j = nextSig(j);
        if (j < 0)
            throw DbError(QStringLiteral("Operador %1 sem operando à direita").arg(t[op].text));
        if (is(j, "DATE") && nextSig(j) >= 0 && t[nextSig(j)].type == T::String)
            j = nextSig(j);
        else
            j = primaryEnd(j);
        const int n = nextSig(j);
        if (n >= 0 && isBinaryArith(n)) {
            j = nextSig(n);
            continue;
        }
        return j;
    }
}

void Translator::arithmetic(int from, int to)
{
    // Each chain of +, -, * and / becomes KEL_CALC('pattern', operands...): the
    // host's decimal arithmetic, its nulls and its date differences (see fnCalc).
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!isBinaryArith(k))
            continue;
        const int a = chainLeft(k);
        const int b = chainRight(k);
        // The operators of the chain at its own level, and its operands.
        QList<int> ops;
        for (int m = a; m >= 0 && m <= b; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                continue;
            }
            if (m != a && isBinaryArith(m) && !(is(prevSig(m), "-") || is(prevSig(m), "+")))
                ops.append(m);
        }
        if (ops.isEmpty())
            continue;
        QString pattern;
        int start = a;
        bool pequenos = true;
        for (int i = 0; i <= ops.size(); ++i) {
            const int end = i < ops.size() ? prevSig(ops[i]) : b;
            pattern += infer(start, end) == SqlType::Date ? u'D' : u'N';
            pequenos = pequenos && smallInteger(start, end);
            if (i < ops.size()) {
                pequenos = pequenos && (t[ops[i]].text == u"+" || t[ops[i]].text == u"-");
                pattern += t[ops[i]].text;
                start = nextSig(ops[i]);
            }
        }
        // A sum of small integers (a width less a length) is the engine's own:
        // it adds them exactly, as integers, a null giving null, and none of
        // them can take the sum beyond 64 bits.
        if (pequenos && ops.size() < 64)
            continue;
        for (int m : ops) {
            t[m].repl = QStringLiteral(",");
            t[m].replaced = true;
        }
        t[a].pre += QStringLiteral("KEL_CALC('%1', ").arg(pattern);
        t[b].post += u')';
    }
}

// Whether tokens a to b are a number the engine holds as an integer below
// 2^31 or null, whatever the row: an integer literal of up to nine digits,
// a LENGTH or INSTR call (dialect functions answering an integer or null),
// or NVL / COALESCE of those.
bool Translator::smallInteger(int a, int b) const
{
    // (an output name after b is no part of the value)
    if (a < 0 || b < a || !t[a].pre.isEmpty() || !t[b].post.isEmpty())
        return false;
    if (a == b) {
        if (t[a].type != T::Number || t[a].replaced || t[a].text.size() > 9)
            return false;
        for (QChar c : t[a].text)
            if (!(c >= u'0' && c <= u'9'))
                return false;
        return true;
    }
    if (t[a].type != T::Ident || t[a].replaced || (prevSig(a) >= 0 && is(prevSig(a), ".")))
        return false;
    const int open = nextSig(a);
    if (!is(open, "(") || t[open].match != b || t[open].replaced || t[b].replaced)
        return false;
    if (t[a].upper == u"LENGTH" || t[a].upper == u"INSTR")
        return true;
    if (t[a].upper != u"NVL" && t[a].upper != u"COALESCE")
        return false;
    const auto r = args(open);
    for (const auto& x : r)
        if (!smallInteger(x.first, x.second))
            return false;
    return !r.isEmpty();
}

void Translator::trimFrom(int from, int to)
{
    // TRIM([LEADING|TRAILING|BOTH] [c] FROM x) -> KEL_TRIM('L'|'T'|'B', c, x):
    // the arguments keep their order, the function takes the host's form.
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(t[k].type == T::Ident && t[k].upper == u"TRIM") || !is(nextSig(k), "("))
            continue;
        const int open = nextSig(k);
        int fromTok = -1;
        for (int m = nextSig(open); m >= 0 && m < t[open].match; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                continue;
            }
            if (is(m, "FROM")) {
                fromTok = m;
                break;
            }
        }
        if (fromTok < 0)
            continue;
        int first = nextSig(open);
        QString mode = QStringLiteral("B");
        if (is(first, "LEADING") || is(first, "TRAILING") || is(first, "BOTH")) {
            mode = t[first].upper.left(1);
            t[first].repl.clear();
            t[first].replaced = true;
            first = nextSig(first);
        }
        t[k].repl = QStringLiteral("KEL_TRIM");
        t[k].replaced = true;
        t[open].post += QStringLiteral("'%1', ").arg(mode);
        t[fromTok].repl = first == fromTok ? QStringLiteral("' ',") : QStringLiteral(",");
        t[fromTok].replaced = true;
    }
}

// TRIM(TO_CHAR(ROUND(x), '000...')), an amount in whole cents as digits, is
// one call of KEL_ZEROS(x, '000...'): the same text, without three functions'
// values in between (it is in every amount column of the remittances).
void Translator::zerosChains(int from, int to)
{
    auto call = [&](int k, const char* name) { return plainCall(k, name); };
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!call(k, "TRIM"))
            continue;
        const int o1 = nextSig(k);
        const int k2 = nextSig(o1);
        if (!call(k2, "TO_CHAR"))
            continue;
        const int o2 = nextSig(k2);
        if (prevSig(t[o1].match) != t[o2].match)
            continue;   // TRIM of more than the TO_CHAR
        const auto a2 = args(o2);
        const int k3 = nextSig(o2);
        if (a2.size() != 2 || !call(k3, "ROUND") || a2[1].first != a2[1].second)
            continue;
        const int o3 = nextSig(k3);
        if (t[o3].match != a2[0].second || args(o3).size() != 1)
            continue;   // ROUND(x) alone, without places
        const Tok& mask = t[a2[1].first];
        if (mask.type != T::String || mask.text.size() < 3)
            continue;
        bool zeros = true;
        for (qsizetype i = 1; i + 1 < mask.text.size(); ++i)
            zeros = zeros && mask.text[i] == u'0';
        if (!zeros)
            continue;
        // ROUND(x * y), an amount times 100: the product goes into the same
        // call (KEL_ZEROS_TIMES(x, y, mask)) instead of a KEL_CALC of its own
        const bool produto = unwrapProduct(nextSig(o3), prevSig(t[o3].match));
        t[k].repl = produto ? QStringLiteral("KEL_ZEROS_TIMES") : QStringLiteral("KEL_ZEROS");
        t[k].replaced = true;
        for (int m : {k2, o2, k3, o3, t[o3].match, t[o2].match}) {
            t[m].repl.clear();
            t[m].replaced = true;
        }
    }
}

// Whether tokens a to b are one product x * y already translated as
// KEL_CALC('N*N', x, y); if so, the call is taken away, leaving "x, y" as two
// arguments of the call that holds them.
bool Translator::unwrapProduct(int primeiro, int ultimo)
{
    int vezes = -1, operadores = 0;
    for (int m = primeiro; m >= 0 && m <= ultimo; m = nextSig(m)) {
        if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
            m = t[m].match;
            continue;
        }
        if (t[m].replaced && t[m].repl == u"," && t[m].type == T::Op) {
            ++operadores;
            vezes = t[m].text == u"*" ? m : -1;
        }
    }
    const bool produto = operadores == 1 && vezes >= 0 && t[primeiro].pre == QLatin1String("KEL_CALC('N*N', ")
                         && t[ultimo].post.endsWith(u')');
    if (produto) {
        t[primeiro].pre.clear();
        t[ultimo].post.chop(1);
    }
    return produto;
}

// TO_CHAR(ROUND(x)), a whole number as its digits, is one call of
// KEL_ROUND_TEXT(x), and TO_CHAR(ROUND(x * y)) one of KEL_ROUND_TEXT(x, y):
// the same text, without the functions' values in between (a percentage in
// hundredths of the remittances).
void Translator::roundedTexts(int from, int to)
{
    auto call = [&](int k, const char* name) { return plainCall(k, name) && t[k].pre.isEmpty(); };
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!call(k, "TO_CHAR"))
            continue;
        const int o1 = nextSig(k);
        const auto a1 = args(o1);
        const int k2 = nextSig(o1);
        if (a1.size() != 1 || !call(k2, "ROUND") || !untouched(o1, o1) || t[t[o1].match].replaced || !t[t[o1].match].pre.isEmpty())
            continue;
        const int o2 = nextSig(k2);
        if (t[o2].match != a1[0].second || args(o2).size() != 1 || !untouched(o2, o2) || !untouched(t[o2].match, t[o2].match))
            continue;   // ROUND(x) alone, without places, is the whole argument
        // ROUND(x * y): the product goes into the same call
        unwrapProduct(nextSig(o2), prevSig(t[o2].match));
        t[k].repl = QStringLiteral("KEL_ROUND_TEXT");
        t[k].replaced = true;
        for (int m : {k2, o2, t[o2].match}) {
            t[m].repl.clear();
            t[m].replaced = true;
        }
    }
}

// The same significant tokens (the same words, operators and literals).
bool Translator::sameText(int a1, int b1, int a2, int b2) const
{
    int i = a1, j = a2;
    for (; i >= 0 && j >= 0 && i <= b1 && j <= b2; i = nextSig(i), j = nextSig(j)) {
        const Tok& x = t[i];
        const Tok& y = t[j];
        if (x.type != y.type || x.param != y.param)
            return false;
        const bool palavra = x.type == T::Ident || x.type == T::Op;
        if (palavra ? x.upper != y.upper : x.text != y.text)
            return false;
    }
    return (i < 0 || i > b1) && (j < 0 || j > b2);
}

// LPAD(x, GREATEST(k, LENGTH(x)), c), x padded to at least k characters, is
// one call of KEL_LPAD_MIN(x, k, c): the same text, with x worked out once
// instead of twice (it is a percentage column of the remittances). Run last,
// on the rewritten tokens: the second x is left out whole.
void Translator::padToLength(int from, int to)
{
    auto call = [&](int k, const char* name) { return plainCall(k, name) && t[k].pre.isEmpty(); };
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!plainCall(k, "LPAD"))
            continue;
        const auto a = args(nextSig(k));
        if (a.size() != 3)
            continue;
        const int g = a[1].first;
        if (!call(g, "GREATEST") || t[nextSig(g)].match != a[1].second || !t[a[1].second].post.isEmpty())
            continue;   // GREATEST(...) is the whole width
        const auto ga = args(nextSig(g));
        if (ga.size() != 2 || ga[0].first != ga[0].second)
            continue;
        const Tok& largura = t[ga[0].first];
        bool inteiro = largura.type == T::Number && !largura.replaced && largura.pre.isEmpty() && largura.post.isEmpty();
        for (QChar c : largura.text)
            inteiro = inteiro && c.isDigit() && c.unicode() < 0x80;
        const int len = ga[1].first;
        if (!inteiro || !call(len, "LENGTH") || t[nextSig(len)].match != ga[1].second)
            continue;
        const auto la = args(nextSig(len));
        if (la.size() != 1 || !sameText(a[0].first, a[0].second, la[0].first, la[0].second))
            continue;
        if (a[2].first != a[2].second || t[a[2].first].type != T::String)
            continue;
        t[k].repl = QStringLiteral("KEL_LPAD_MIN");
        t[k].replaced = true;
        // GREATEST(k, LENGTH(x)) becomes k
        for (int m = g; m <= a[1].second; ++m) {
            if (m == ga[0].first)
                continue;
            t[m].pre.clear();
            t[m].post.clear();
            t[m].tail.clear();
            t[m].repl.clear();
            t[m].replaced = true;
        }
        k = a[1].second;
    }
}

// Tokens a to b (all of them) as written: no pass rewrote or wrapped them.
bool Translator::untouched(int a, int b) const
{
    for (int m = a; m <= b; ++m)
        if (t[m].replaced || !t[m].pre.isEmpty() || !t[m].post.isEmpty() || !t[m].tail.isEmpty())
            return false;
    return true;
}

// NVL(x, y) with y a literal, a parameter or a column (nothing a call could
// fail on or that could change between two readings) is left to the engine
// without a function's call and the copy of its value:
//  - x a column: CASE WHEN x <> '' THEN x ELSE y END. A null fails the test
//    and so does the empty text (the only value NVL takes for null besides
//    it); a number or a blob differs from any text (the binary collation, so
//    that no column's own collation equates a blank with the empty text);
//  - x a call of a dialect function that answers null for an empty text (as
//    TRIM, LPAD, SUBSTR, TO_CHAR, LENGTH do): COALESCE(x, y).
// Run last, on the rewritten tokens.
// Whether the value of tokens a to b is never the empty text: a call of a
// dialect function that answers null for it (TRIM, LPAD, SUBSTR, TO_CHAR,
// LENGTH ...) or of a host function (whose empty text is null), a number, a
// null, or a CASE of those alone.
bool Translator::neverEmpty(int a, int b) const
{
    static const QSet<QString> dialect = {"TRIM", "LTRIM", "RTRIM", "LPAD", "RPAD", "SUBSTR", "LENGTH",
                                          "TO_CHAR", "KEL_TO_CHAR_DATE", "UPPER", "LOWER"};
    if (a < 0 || b < a || !t[a].pre.isEmpty() || !t[b].post.isEmpty() || !t[b].tail.isEmpty())
        return false;
    if (a == b)
        return !t[a].replaced && (t[a].type == T::Number || is(a, "NULL"));
    if (t[a].type != T::Ident)
        return false;
    if (t[a].upper == u"CASE" && !t[a].replaced && t[a].match == b) {
        for (const auto& r : caseBranches(a))
            if (!neverEmpty(r.first, r.second))
                return false;
        return true;
    }
    if (prevSig(a) >= 0 && is(prevSig(a), "."))
        return false;
    const int e = chainEnd(a);
    const int open = nextSig(e);
    if (!is(open, "(") || t[open].match != b)
        return false;
    if (e == a && dialect.contains(t[a].replaced ? t[a].repl : t[a].upper))
        return true;
    return m_conn->impl().functions.contains(QStringList(chainParts(a, e)).join(u'.'));
}

// NVL(x, y) with y a literal, a parameter or a column (nothing a call could
// fail on or that could change between two readings) is left to the engine
// without a function's call and the copy of its value:
//  - x a column: CASE WHEN x <> '' THEN x ELSE y END. A null fails the test
//    and so does the empty text (the only value NVL takes for null besides
//    it); a number or a blob differs from any text (the binary collation, so
//    that no column's own collation equates a blank with the empty text);
//  - x never the empty text (see neverEmpty): COALESCE(x, y).
// Run last, on the rewritten tokens.
void Translator::nvlInline(int from, int to)
{
    auto column = [&](int a, int b) {
        if (!(t[a].type == T::Ident || t[a].type == T::Quoted) || chainEnd(a) != b || isKeyword(a) || isKeyword(b))
            return false;
        for (int m = a; m <= b; m = nextSig(m))
            if (!(t[m].type == T::Ident || t[m].type == T::Quoted || is(m, ".")))
                return false;
        return !m_conn->impl().functions.contains(QStringList(chainParts(a, b)).join(u'.'));
    };
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!plainCall(k, "NVL"))
            continue;
        const int open = nextSig(k), close = t[open].match;
        const auto a = args(open);
        // (a conversion wrapped around the whole call stays around it)
        if (a.size() != 2 || !untouched(open, open) || t[close].replaced || !untouched(a[1].first, a[1].second))
            continue;
        const int y = a[1].first;
        int yNum = y;
        if (is(yNum, "-") && nextSig(yNum) == a[1].second)
            yNum = a[1].second;
        const bool constante = yNum == a[1].second
            && (t[yNum].type == T::Number || (yNum == y && (t[y].type == T::String || t[y].type == T::Param || is(y, "NULL"))));
        if (!constante && !column(a[1].first, a[1].second))
            continue;
        const int x = a[0].first, xEnd = a[0].second;
        if (neverEmpty(x, xEnd)) {
            t[k].repl = QStringLiteral("COALESCE");
            t[k].replaced = true;
        } else if (column(x, xEnd) && untouched(x, xEnd) && is(nextSig(xEnd), ",") && untouched(nextSig(xEnd), nextSig(xEnd))) {
            t[k].repl = QStringLiteral("CASE WHEN %1 <> '' COLLATE BINARY THEN ").arg(render(x, xEnd, nullptr));
            t[k].replaced = true;
            t[open].repl.clear();
            t[open].replaced = true;
            const int virgula = nextSig(xEnd);
            t[virgula].repl = QStringLiteral(" ELSE ");
            t[virgula].replaced = true;
            t[close].repl = QStringLiteral(" END");
            t[close].replaced = true;
        }
    }
}

void Translator::casts(int from, int to)
{
    // CAST(x AS type) converts as the host does: a number to a VARCHAR2 is its
    // Oracle text ("12,5"), a text to a NUMBER is read with the decimal ",",
    // NUMBER(p,s) rounds to s places: KEL_STORE with the type's rule.
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(t[k].type == T::Ident && t[k].upper == u"CAST") || !is(nextSig(k), "(") || is(prevSig(k), "."))
            continue;
        const int open = nextSig(k), close = t[open].match;
        int as = -1;
        for (int m = nextSig(open); m >= 0 && m < close; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                continue;
            }
            if (is(m, "AS"))
                as = m;
        }
        if (as < 0)
            continue;
        QString type;
        for (int m = nextSig(as); m >= 0 && m < close; m = nextSig(m))
            type += t[m].text + u' ';
        const ColumnRule r = columnRule(QString(), QStringLiteral("CAST"), type.simplified().replace(QStringLiteral(" ("), QStringLiteral("(")));
        if (r.kind == ColumnRule::None)
            continue;
        t[k].repl = QStringLiteral("KEL_STORE");
        t[k].replaced = true;
        t[as].repl = QStringLiteral(", %1, %2, %3, %4, 'CAST'").arg(int(r.kind)).arg(r.precision).arg(r.scale).arg(r.length);
        t[as].replaced = true;
        for (int m = nextSig(as); m >= 0 && m < close; m = nextSig(m)) {
            t[m].repl.clear();
            t[m].replaced = true;
        }
        k = as;
    }
}

void Translator::nullsOrder(int from, int to)
{
    // The host sorts nulls as the largest values: last ascending, first
    // descending (the engine does the opposite), in ORDER BY and OVER (ORDER BY).
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!is(k, "ORDER") || !is(nextSig(k), "BY"))
            continue;
        int itemStart = nextSig(nextSig(k));
        auto close = [&](int end) {
            if (itemStart < 0 || end < itemStart)
                return;
            if (is(prevSig(end), "NULLS"))
                return;
            t[end].post += is(end, "DESC") ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        };
        int m = itemStart;
        for (; m >= 0 && m <= to; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                continue;
            }
            if ((t[m].type == T::Op && t[m].text == u")") || is(m, ";") || is(m, "ROWS") || is(m, "RANGE") || is(m, "GROUPS")
                || is(m, "FOR") || is(m, "LIMIT") || is(m, "UNION") || is(m, "MINUS") || is(m, "EXCEPT") || is(m, "INTERSECT"))
                break;
            if (t[m].type == T::Op && t[m].text == u",") {
                close(prevSig(m));
                itemStart = nextSig(m);
            }
        }
        close(m >= 0 && m <= to ? prevSig(m) : to);
    }
}

static bool isComparison(const QString& op)
{
    return op == u"=" || op == u"<>" || op == u"!=" || op == u"^=" || op == u"<" || op == u">" || op == u"<=" || op == u">=";
}

int Translator::comparandLeft(int op) const
{
    // The operand before a comparison: primaries joined by + - * / ||.
    int j = prevSig(op);
    if (j < 0 || !isOperandEnd(j))
        return -1;
    while (true) {
        j = primaryStart(j);
        int p = prevSig(j);
        if (t[j].type == T::String && p >= 0 && is(p, "DATE")) {
            j = p;
            p = prevSig(j);
        }
        while (p >= 0 && (t[p].text == u"-" || t[p].text == u"+") && t[p].type == T::Op && !isOperandEnd(prevSig(p))) {
            j = p;
            p = prevSig(p);
        }
        if (p >= 0 && t[p].type == T::Op && (isArith(t[p].text) || t[p].text == u"||") && isOperandEnd(prevSig(p))) {
            j = prevSig(p);
            continue;
        }
        return j;
    }
}

int Translator::comparandRight(int op) const
{
    int j = nextSig(op);
    while (true) {
        while (j >= 0 && t[j].type == T::Op && (t[j].text == u"-" || t[j].text == u"+"))
            j = nextSig(j);
        if (j < 0)
            return -1;
        if (is(j, "DATE") && nextSig(j) >= 0 && t[nextSig(j)].type == T::String)
            j = nextSig(j);
        else
            j = primaryEnd(j);
        const int n = nextSig(j);
        if (n >= 0 && t[n].type == T::Op && (isArith(t[n].text) || t[n].text == u"||") && nextSig(n) >= 0) {
            j = nextSig(n);
            continue;
        }
        return j;
    }
}

void Translator::implicitConversions(int from, int to)
{
    // A comparison converts as the host does: a text (or a parameter bound as
    // one) against a DATE is read with the session's date format, a text
    // against a NUMBER with the session's decimal ",".
    auto wrap = [&](int a, int b, const char* fn) {
        t[a].pre.prepend(QStringLiteral("%1(").arg(QLatin1String(fn)));
        t[b].post += u')';
    };
    auto convert = [&](int la, int lb, int ra, int rb) {
        if (la < 0 || lb < la || ra < 0 || rb < ra)
            return;
        const SqlType l = infer(la, lb), r = infer(ra, rb);
        if (l == SqlType::Date && r != SqlType::Date && r != SqlType::Number)
            wrap(ra, rb, "KEL_AS_DATE");
        else if (r == SqlType::Date && l != SqlType::Date && l != SqlType::Number)
            wrap(la, lb, "KEL_AS_DATE");
        else if (l == SqlType::Number && r == SqlType::Text)
            wrap(ra, rb, "KEL_AS_NUMBER");
        else if (r == SqlType::Number && l == SqlType::Text)
            wrap(la, lb, "KEL_AS_NUMBER");
    };
    // The "=" of UPDATE ... SET c = e assigns (the column's type decides, see writeTargets).
    QSet<int> assignments;
    if (is(sig[0], "UPDATE")) {
        int m = sig[0];
        while (m >= 0 && m <= to && !is(m, "SET"))
            m = nextSig(m);
        bool itemStart = true;
        for (m = m >= 0 ? nextSig(m) : -1; m >= 0 && m <= to; m = nextSig(m)) {
            if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
                m = t[m].match;
                continue;
            }
            if (is(m, "WHERE") || is(m, "RETURNING"))
                break;
            if (is(m, ","))
                itemStart = true;
            else if (itemStart && is(m, "=")) {
                assignments.insert(m);
                itemStart = false;
            }
        }
    }
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (t[k].type == T::Op && isComparison(t[k].text)) {
            if (assignments.contains(k))
                continue;
            convert(comparandLeft(k), prevSig(k), nextSig(k), comparandRight(k));
        } else if (is(k, "BETWEEN")) {
            const int lo = nextSig(k), loEnd = comparandRight(k);
            const int andTok = loEnd >= 0 ? nextSig(loEnd) : -1;
            if (!is(andTok, "AND"))
                continue;
            const int a = comparandLeft(k);
            const int hiEnd = comparandRight(andTok);
            convert(a, prevSig(k), lo, loEnd);
            convert(a, prevSig(k), nextSig(andTok), hiEnd);
        }
    }
}

void Translator::division(int from, int to)
{
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!(t[k].type == T::Op && t[k].text == u"/") || t[k].replaced)
            continue;
        // The divisor is the primary after "/" (with its unary signs): "/" binds
        // tighter than everything but the unary signs.
        int j = nextSig(k);
        while (j >= 0 && (is(j, "-") || is(j, "+")))
            j = nextSig(j);
        if (j < 0)
            throw DbError(QStringLiteral("Operador / sem operando à direita"));
        t[k].repl = QStringLiteral("/ KEL_DIVISOR(");
        t[k].replaced = true;
        t[primaryEnd(j)].post += u')';
    }
}

void Translator::selectLists(int from, int to, bool topLevel)
{
    (void)topLevel;
    for (int k = from; k >= 0 && k <= to; k = nextSig(k)) {
        if (!is(k, "SELECT"))
            continue;
        // Depth of this SELECT: items end at FROM at the same depth or at its closing parenthesis.
        int a = nextSig(k);
        if (a >= 0 && (is(a, "DISTINCT") || is(a, "ALL") || is(a, "UNIQUE")))
            a = nextSig(a);
        QList<QPair<int, int>> items;
        int itemStart = a;
        int m = a;
        for (; m >= 0 && m <= to; m = nextSig(m)) {
            if (t[m].type == T::Op && t[m].text == u"(") {
                m = t[m].match;
                continue;
            }
            if (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0) {
                m = t[m].match;
                continue;
            }
            if ((t[m].type == T::Op && t[m].text == u")") || is(m, "FROM") || is(m, "INTO") || is(m, ";")
                || is(m, "UNION") || is(m, "MINUS") || is(m, "EXCEPT") || is(m, "INTERSECT")) {
                break;
            }
            if (t[m].type == T::Op && t[m].text == u",") {
                items.append({itemStart, prevSig(m)});
                itemStart = nextSig(m);
            }
        }
        if (itemStart >= 0 && itemStart <= to && (m < 0 || m > to || itemStart < m))
            items.append({itemStart, (m >= 0 && m <= to) ? prevSig(m) : to});
        for (const auto& it : items) {
            int b = it.second;
            if (b < 0 || it.first < 0 || b < it.first)
                continue;
            int exprEnd = b;
            QString outName;
            bool quoted = false;
            const int before = prevSig(b);
            if ((t[b].type == T::Ident || t[b].type == T::Quoted) && b != it.first && before >= 0
                && (is(before, "AS") || (isOperandEnd(before) && !is(before, "."))) && !(t[b].type == T::Ident && keywords().contains(t[b].upper))) {
                outName = t[b].upper;
                quoted = t[b].type == T::Quoted;
                exprEnd = is(before, "AS") ? prevSig(before) : before;
            }
            const SqlType ty = infer(it.first, exprEnd);
            const int ce = (t[it.first].type == T::Ident || t[it.first].type == T::Quoted) ? chainEnd(it.first) : -1;
            const bool plainColumn = ce == exprEnd && !(t[ce].type == T::Op)
                && !QSet<QString>{"SYSDATE", "USER", "UID", "NEXTVAL", "CURRVAL", "NULL"}.contains(t[ce].upper)
                && !m_conn->impl().functions.contains(QStringList(chainParts(it.first, ce)).join(u'.'));
            if (outName.isEmpty()) {
                if (plainColumn) {
                    outName = t[ce].upper;
                    quoted = t[ce].type == T::Quoted;
                } else if (t[exprEnd].text == u"*") {
                    continue;
                } else {
                    // Oracle names an unnamed expression after its text.
                    QString text;
                    for (int q = it.first; q >= 0 && q <= exprEnd; q = nextSig(q))
                        text += t[q].type == T::String || t[q].type == T::Quoted ? t[q].text : t[q].text.toUpper();
                    outName = text.left(30);
                    {
                        t[exprEnd].tail += QStringLiteral(" AS \"%1\"").arg(QString(outName).replace(u'"', QStringLiteral("\"\"")));
                        quoted = true;
                    }
                }
            }
            if (quoted)
                out.quotedNames.insert(outName);
            const QString key = outName.toUpper();
            if (ty != SqlType::Unknown && !out.columnHints.contains(key))
                out.columnHints.insert(key, ty);
        }
    }
}

QString Translator::render(int from, int to, QList<int>* usedParams) const
{
    QString s;
    for (int k = from; k >= 0 && k <= to && k < t.size(); ++k) {
        const Tok& tk = t[k];
        s += tk.pre;
        if (tk.replaced)
            s += tk.repl;
        else if (tk.type == T::Param) {
            s += u'?' + QString::number(tk.param + 1);
            if (usedParams && !usedParams->contains(tk.param))
                usedParams->append(tk.param);
        } else
            s += tk.text;
        s += tk.post;
        s += tk.tail;
    }
    return s;
}

void Translator::translateRange(int from, int to)
{
    collectAliases(from, to);
    caseTypes(from, to);
    trimFrom(from, to);
    casts(from, to);
    functionsOnDates(from, to);
    concat(from, to);
    arithmetic(from, to);
    division(from, to);
    chains(from, to);
    zerosChains(from, to);
    roundedTexts(from, to);
}

// ---- values written to columns -------------------------------------------------

QList<QPair<int, int>> Translator::selectItems(int selectTok, int to, bool* compound) const
{
    // The expressions of a SELECT's list (without their aliases).
    QList<QPair<int, int>> items;
    *compound = false;
    int a = nextSig(selectTok);
    if (a >= 0 && (is(a, "DISTINCT") || is(a, "ALL") || is(a, "UNIQUE")))
        a = nextSig(a);
    int itemStart = a;
    int m = a;
    auto close = [&](int end) {
        if (itemStart < 0 || end < itemStart)
            return;
        int exprEnd = end;
        const int before = prevSig(end);
        if ((t[end].type == T::Ident || t[end].type == T::Quoted) && end != itemStart && before >= 0
            && (is(before, "AS") || (isOperandEnd(before) && !is(before, "."))) && !(t[end].type == T::Ident && keywords().contains(t[end].upper)))
            exprEnd = is(before, "AS") ? prevSig(before) : before;
        items.append({itemStart, exprEnd});
    };
    for (; m >= 0 && m <= to; m = nextSig(m)) {
        if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
            m = t[m].match;
            continue;
        }
        if (is(m, "FROM") || is(m, ";") || (t[m].type == T::Op && t[m].text == u")"))
            break;
        if (is(m, "UNION") || is(m, "MINUS") || is(m, "EXCEPT") || is(m, "INTERSECT")) {
            *compound = true;
            return {};
        }
        if (t[m].type == T::Op && t[m].text == u",") {
            close(prevSig(m));
            itemStart = nextSig(m);
        }
    }
    close(m >= 0 && m <= to ? prevSig(m) : to);
    for (int k = m; k >= 0 && k <= to; k = nextSig(k)) {
        if (t[k].type == T::Op && t[k].text == u"(") {
            k = t[k].match;
            continue;
        }
        if (is(k, "UNION") || is(k, "MINUS") || is(k, "EXCEPT") || is(k, "INTERSECT")) {
            *compound = true;
            return {};
        }
    }
    return items;
}

void Translator::writeTargets(int last)
{
    // A value written to a column takes the column's declared type, as the host
    // converts it: NUMBER(p,s) rounds (or refuses too many digits), VARCHAR2(n)
    // refuses a longer text, a text into a NUMBER or a DATE is read with the
    // session's formats. A bare parameter is converted when it is bound; any
    // other expression goes through KEL_STORE.
    auto& ci = m_conn->impl();
    const bool insert = is(sig[0], "INSERT");
    int target = insert ? (sig.size() > 2 && is(sig[1], "INTO") ? sig[2] : -1) : (sig.size() > 1 ? sig[1] : -1);
    if (target < 0 || !(t[target].type == T::Ident || t[target].type == T::Quoted))
        return;
    const int targetEnd = chainEnd(target);
    const QList<QString> parts = chainParts(target, targetEnd);
    const QString table = parts.size() >= 2 && isSchemaName(parts[0]) ? mangleObject(parts[0], parts[1]) : parts.last().toUpper();
    if (!m_typesFresh) {
        ci.refreshColumnTypes();
        m_typesFresh = true;
    }
    const auto colsIt = ci.tableColumns.constFind(table);
    if (colsIt == ci.tableColumns.constEnd())
        return;
    QHash<int, int> uses;
    for (int k : sig)
        if (t[k].type == T::Param)
            ++uses[t[k].param];
    auto apply = [&](int a, int b, const QString& column) {
        if (a < 0 || b < a)
            return;
        const QString col = column.toUpper();
        const ColumnRule r = columnRule(table, col, colsIt->value(col));
        if (r.kind == ColumnRule::None)
            return;
        if (a == b && (is(a, "NULL") || is(a, "DEFAULT")))
            return;
        if (a == b && t[a].type == T::Param && uses.value(t[a].param) == 1) {
            out.paramRules.insert(t[a].param, r);
            return;
        }
        t[a].pre.prepend(QStringLiteral("KEL_STORE("));
        t[b].post += QStringLiteral(", %1, %2, %3, %4, '%5')")
                         .arg(int(r.kind))
                         .arg(r.precision)
                         .arg(r.scale)
                         .arg(r.length)
                         .arg(QString(r.column).replace(u'\'', QStringLiteral("''")));
    };
    int k = nextSig(targetEnd);
    if (insert) {
        // Optional alias, optional column list, then VALUES (...) or a SELECT.
        if (k >= 0 && t[k].type == T::Ident && !is(k, "VALUES") && !is(k, "SELECT") && !is(k, "WITH"))
            k = nextSig(k);
        QStringList columns;
        if (k >= 0 && t[k].type == T::Op && t[k].text == u"(") {
            for (const auto& r : args(k)) {
                const QList<QString> cp = chainParts(r.first, r.second);
                columns << (cp.isEmpty() ? QString() : cp.last());
            }
            k = nextSig(t[k].match);
        } else {
            columns = ci.tableColumnOrder.value(table);
        }
        if (k >= 0 && is(k, "VALUES")) {
            for (int open = nextSig(k); open >= 0 && open <= last && t[open].type == T::Op && t[open].text == u"(";) {
                const auto values = args(open);
                for (int i = 0; i < values.size() && i < columns.size(); ++i)
                    apply(values[i].first, values[i].second, columns[i]);
                const int after = nextSig(t[open].match);
                open = after >= 0 && is(after, ",") ? nextSig(after) : -1;
            }
        } else if (k >= 0 && is(k, "SELECT")) {
            bool compound = false;
            const auto items = selectItems(k, last, &compound);
            for (int i = 0; !compound && i < items.size() && i < columns.size(); ++i)
                apply(items[i].first, items[i].second, columns[i]);
        }
        return;
    }
    // UPDATE t [alias] SET c = e, ...
    while (k >= 0 && k <= last && !is(k, "SET"))
        k = nextSig(k);
    if (k < 0 || k > last)
        return;
    int itemStart = nextSig(k);
    auto assignment = [&](int a, int b) {
        if (a < 0 || b < a || !(t[a].type == T::Ident || t[a].type == T::Quoted))
            return;
        const int colEnd = chainEnd(a);
        const int eq = nextSig(colEnd);
        if (eq < 0 || eq > b || !is(eq, "="))
            return;
        apply(nextSig(eq), b, chainParts(a, colEnd).last());
    };
    int m = itemStart;
    for (; m >= 0 && m <= last; m = nextSig(m)) {
        if ((t[m].type == T::Op && t[m].text == u"(") || (t[m].type == T::Ident && t[m].upper == u"CASE" && t[m].match >= 0)) {
            m = t[m].match;
            continue;
        }
        if (is(m, "WHERE") || is(m, "RETURNING") || is(m, ";"))
            break;
        if (t[m].type == T::Op && t[m].text == u",") {
            assignment(itemStart, prevSig(m));
            itemStart = nextSig(m);
        }
    }
    assignment(itemStart, m >= 0 && m <= last ? prevSig(m) : last);
}

// ---- blocks ---------------------------------------------------------------------

void Translator::blockStatement(int from, int to)
{
    auto& ci = m_conn->impl();
    if (from < 0 || from > to)
        return;
    if (is(from, "NULL") && nextSig(from) < 0)
        return;
    BlockStep step;
    if (t[from].type == T::Param && is(nextSig(from), ":=")) {
        step.assignTarget = t[from].param;
        int a = nextSig(nextSig(from));
        BlockArg value{-1, 0};
        value.isDate = infer(a, to) == SqlType::Date;
        translateRange(a, to);
        step.args.append(value);
        step.argSql = QStringLiteral("SELECT ") + render(a, to, &step.argSqlParams);
        out.steps.append(step);
        return;
    }
    if (t[from].type != T::Ident && t[from].type != T::Quoted)
        refuse(QStringLiteral("bloco PL/SQL com instrução '%1'").arg(t[from].text));
    const int e = chainEnd(from);
    const QString name = QStringList(chainParts(from, e)).join(u'.');
    if (name == u"NULL") {
        return;
    }
    if (!ci.procedures.contains(name))
        throw DbError(QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(name));
    step.procedure = name;
    int n = nextSig(e);
    if (n >= 0 && n <= to) {
        if (!(t[n].type == T::Op && t[n].text == u"(") || t[n].match != to)
            refuse(QStringLiteral("bloco PL/SQL com instrução '%1'").arg(render(from, to, nullptr).simplified()));
        QStringList exprs;
        for (auto r : args(n)) {
            // Named notation "name => value": only the value matters.
            int arrow = nextSig(r.first);
            if (arrow >= 0 && arrow <= r.second && is(arrow, "=>"))
                r.first = nextSig(arrow);
            if (r.first == r.second && t[r.first].type == T::Param) {
                step.args.append(BlockArg{t[r.first].param, -1});
            } else {
                BlockArg arg{-1, int(exprs.size())};
                arg.isDate = infer(r.first, r.second) == SqlType::Date;
                translateRange(r.first, r.second);
                step.args.append(arg);
                exprs.append(render(r.first, r.second, &step.argSqlParams));
            }
        }
        if (!exprs.isEmpty())
            step.argSql = QStringLiteral("SELECT ") + exprs.join(QStringLiteral(", "));
    }
    out.steps.append(step);
}

void Translator::setRole()
{
    // SET ROLE name IDENTIFIED BY password
    if (sig.size() != 6 || !is(sig[1], "ROLE") || !is(sig[3], "IDENTIFIED") || !is(sig[4], "BY"))
        refuse(QStringLiteral("SET ROLE (forma esperada: SET ROLE papel IDENTIFIED BY senha)"));
    out.kind = Translation::Block;
    out.hideSqlInErrors = true;
    auto& ci = m_conn->impl();
    if (!ci.procedures.contains(QStringLiteral("SYS.SET_ROLE")))
        throw DbError(QStringLiteral("SET ROLE: o servidor não tem papéis (SYS.SET_ROLE não registrado)"));
    BlockStep step;
    step.procedure = QStringLiteral("SYS.SET_ROLE");
    // Both words travel as literal values of the call, never through SQL text.
    auto word = [&](int k) { return t[k].type == T::Quoted ? t[k].upper : t[k].type == T::String ? t[k].text.mid(1, t[k].text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : t[k].type == T::Ident ? t[k].upper : t[k].text; };
    BlockArg role;
    role.isLiteral = true;
    role.literal = word(sig[2]);
    BlockArg password;
    password.isLiteral = true;
    // The password is compared as written (case-sensitive, as current Oracle servers do).
    password.literal = t[sig[5]].type == T::Ident ? t[sig[5]].text : word(sig[5]);
    step.args.append(role);
    step.args.append(password);
    out.steps.append(step);
}

void Translator::sequenceDdl(bool create)
{
    out.kind = create ? Translation::CreateSequence : Translation::DropSequence;
    int k = nextSig(sig[1]);
    if (k < 0)
        refuse(QStringLiteral("SEQUENCE sem nome"));
    int e = chainEnd(k);
    out.sequence = QStringList(chainParts(k, e)).join(u'.');
    for (int m = nextSig(e); m >= 0; m = nextSig(m)) {
        auto numberAfter = [&](int at) -> qint64 {
            int v = nextSig(at);
            bool neg = false;
            if (is(v, "-")) {
                neg = true;
                v = nextSig(v);
            }
            if (v < 0 || t[v].type != T::Number)
                refuse(QStringLiteral("SEQUENCE com valor inválido"));
            return neg ? -t[v].text.toLongLong() : t[v].text.toLongLong();
        };
        if (is(m, "START") && is(nextSig(m), "WITH")) {
            out.seqStart = numberAfter(nextSig(m));
        } else if (is(m, "INCREMENT") && is(nextSig(m), "BY")) {
            out.seqIncrement = numberAfter(nextSig(m));
        }
    }
}

Translation Translator::run()
{
    tokenize();
    if (sig.isEmpty())
        throw DbError(QStringLiteral("Texto SQL vazio"));
    const QString first = t[sig[0]].upper;
    if (first == u"MERGE")
        refuse(QStringLiteral("MERGE"));
    if (first == u"DECLARE")
        refuse(QStringLiteral("bloco PL/SQL com DECLARE"));
    if (first == u"SET") {
        setRole();
        return out;
    }
    if ((first == u"CREATE" || first == u"DROP") && sig.size() >= 2 && is(sig[1], "SEQUENCE")) {
        sequenceDdl(first == u"CREATE");
        return out;
    }
    if (first == u"BEGIN") {
        out.kind = Translation::Block;
        // BEGIN stmt; stmt; ... END;
        int endTok = -1;
        for (int p = int(sig.size()) - 1; p > 0; --p) {
            if (is(sig[p], ";"))
                continue;
            if (is(sig[p], "END"))
                endTok = sig[p];
            break;
        }
        if (endTok < 0)
            refuse(QStringLiteral("bloco PL/SQL sem END"));
        int stmtStart = nextSig(sig[0]);
        int depth = 0;
        for (int k = stmtStart; k >= 0 && k < endTok; k = nextSig(k)) {
            if (t[k].type == T::Op && t[k].text == u"(")
                ++depth;
            else if (t[k].type == T::Op && t[k].text == u")")
                --depth;
            else if (depth == 0 && is(k, ";")) {
                if (stmtStart != k)
                    blockStatement(stmtStart, prevSig(k));
                stmtStart = nextSig(k);
            }
        }
        if (stmtStart >= 0 && stmtStart < endTok)
            blockStatement(stmtStart, prevSig(endTok));
        return out;
    }
    // A plain statement.
    int last = sig.last();
    while (last >= 0 && is(last, ";"))
        last = prevSig(last);
    if (last < 0)
        throw DbError(QStringLiteral("Texto SQL vazio"));
    for (int k : sig)
        if (k < last && is(k, ";"))
            refuse(QStringLiteral("mais de uma instrução no mesmo texto"));
    for (int k : sig) {
        if (t[k].type == T::Op && t[k].text == u"(" && is(nextSig(k), "+") && t[k].match == nextSig(nextSig(k)))
            refuse(QStringLiteral("junção externa (+); use a forma ANSI (LEFT JOIN)"));
    }
    out.isSelect = first == u"SELECT" || first == u"WITH" || first == u"(";
    if ((first == u"UPDATE" || first == u"DELETE") && sig.size() > 2) {
        // SQLite wants "AS" before the alias of the target table.
        int target = is(sig[1], "FROM") ? sig[2] : sig[1];
        int alias = nextSig(chainEnd(target));
        if (alias >= 0 && t[alias].type == T::Ident && !keywords().contains(t[alias].upper))
            t[alias].pre += QStringLiteral("AS ");
    }
    if (first == u"DELETE" && sig.size() > 1 && !is(sig[1], "FROM"))
        t[sig[1]].pre += QStringLiteral("FROM ");
    if (first == u"UPDATE") {
        // SET A.COL = ... : SQLite takes bare column names.
        int setAt = -1;
        for (int k : sig)
            if (is(k, "SET")) {
                setAt = k;
                break;
            }
        if (setAt >= 0) {
            for (int k = nextSig(setAt); k >= 0 && k <= last; k = nextSig(k)) {
                if (t[k].type == T::Op && t[k].text == u"(") {
                    k = t[k].match;
                    continue;
                }
                if (is(k, "WHERE"))
                    break;
                if ((t[k].type == T::Ident || t[k].type == T::Quoted) && is(nextSig(k), ".") && nextSig(nextSig(k)) >= 0) {
                    int col = nextSig(nextSig(k));
                    if (is(nextSig(col), "=") && (prevSig(k) == setAt || is(prevSig(k), ","))) {
                        t[k].replaced = true;
                        t[nextSig(k)].replaced = true;
                    }
                }
            }
        }
    }
    if (out.isSelect)
        selectLists(sig[0], last, true);
    translateRange(sig[0], last);
    if (first == u"INSERT" || first == u"UPDATE")
        writeTargets(last);
    implicitConversions(sig[0], last);
    nullsOrder(sig[0], last);
    padToLength(sig[0], last);
    nvlInline(sig[0], last);
    out.sql = render(0, last, &out.sqlParams);
    return out;
}

} // namespace

bool isTypeName(const QString& upperName)
{
    static const QSet<QString> types = {"NUMBER", "VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR", "RAW", "FLOAT",
                                        "DECIMAL", "NUMERIC", "INTEGER", "TIMESTAMP"};
    return types.contains(upperName);
}

bool isSchemaName(const QString& upperName)
{
    for (const char* s : kSchemas)
        if (upperName == QLatin1String(s))
            return true;
    return false;
}

QString mangleObject(const QString& schema, const QString& name)
{
    return schema.toUpper() + QStringLiteral("__") + name.toUpper();
}

QString hostFunctionSqlName(const QString& oracleName)
{
    return oracleName.toUpper().replace(u'.', QStringLiteral("__"));
}

QString engineMessage(sqlite3* db)
{
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    static const QRegularExpression mangled(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_$#]*__[A-Za-z0-9_$#]+"));
    QString out;
    qsizetype from = 0;
    for (auto it = mangled.globalMatch(msg); it.hasNext();) {
        const auto m = it.next();
        const QStringList parts = m.captured().split(QStringLiteral("__"));
        out += msg.mid(from, m.capturedStart() - from);
        out += isSchemaName(parts.first().toUpper()) ? parts.join(u'.') : m.captured();
        from = m.capturedEnd();
    }
    return out + msg.mid(from);
}

void throwEngineMessage(sqlite3* db)
{
    throwIfEngineFailure(db, sqlite3_extended_errcode(db));
    throw DbError(engineMessage(db));
}

QStringList scanParams(const QString& oracleSql)
{
    Translator tr(nullptr, oracleSql);
    return tr.params();
}

QHash<QString, SqlType> selectHints(Connection& c, const QString& selectSql)
{
    Translator tr(&c, selectSql);
    return tr.hints();
}

Translation translate(Connection& c, const QString& oracleSql)
{
    Translator tr(&c, oracleSql);
    return tr.run();
}

} // namespace kel::db::detail
