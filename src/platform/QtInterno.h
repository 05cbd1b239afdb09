#pragma once
// Qt's inner layouts, read and written in one place.
//
// The return import, its processing and the remittance writers handle every
// cell of every line: tens of fields per line, hundreds of thousands of lines.
// In this Qt, QVariant's type (metaType(), typeId()) and null test (isNull())
// are calls into the library, and building a QVariant of a text is a call and
// a copy; QString's append checks more than a record being built needs. The
// few reads and writes below do the same work inline, on the layouts Qt 6
// gives QVariant::Private (the value's storage, then one word of a shared
// mark in bit 0, a null mark in bit 1 and the type's interface pointer above
// them) and QString's data pointer. Everything else uses Qt's public calls.
//
// Each assumption is asserted here where the compiler can check it, and the
// rest (the order of the marks in their word, what an empty value holds, the
// values built in place against Qt's own) by tests/platform/QtInterno_test.cpp,
// which fails on a Qt whose layout differs. No other file reaches into these
// layouts.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace kel::qtinterno {

using Privado = QVariant::Private;
using TipoInterno = const QtPrivate::QMetaTypeInterface*;

static_assert(QT_VERSION_MAJOR == 6, "the layouts below are Qt 6's");
// The storage first, then exactly one word of marks.
static_assert(std::is_standard_layout_v<Privado>);
static_assert(offsetof(Privado, data) == 0);
static_assert(sizeof(QVariant) == sizeof(Privado));
static_assert(sizeof(Privado) == sizeof(Privado::data) + sizeof(quintptr));
static_assert(sizeof(QMetaType) == sizeof(quintptr));
// The kinds built or read in place fit in the storage itself.
static_assert(Privado::CanUseInternalSpace<double> && Privado::CanUseInternalSpace<qlonglong> &&
              Privado::CanUseInternalSpace<int> && Privado::CanUseInternalSpace<bool> &&
              Privado::CanUseInternalSpace<QString>);
// A type's interface leaves the two low bits of its address to the marks.
static_assert(alignof(QtPrivate::QMetaTypeInterface) >= 4);

// The marks' bits within their word.
constexpr quintptr kMarcaCompartilhado = 1;
constexpr quintptr kMarcaNulo = 2;

template <typename T>
inline TipoInterno tipoDe()
{
    return QMetaType::fromType<T>().iface();
}

// The value's type as the variant keeps it (null: no type), without a call.
inline TipoInterno tipo(const QVariant& v) { return v.data_ptr().typeInterface(); }

template <typename T>
inline bool tipoE(const QVariant& v)
{
    return tipo(v) == tipoDe<T>();
}

// The type id (0 for none), as typeId() gives it for the kinds the library
// has registered (all that the database layer handles).
inline int idDoTipo(const QVariant& v)
{
    const TipoInterno t = tipo(v);
    return t ? t->typeId.loadRelaxed() : 0;
}

// The null mark alone: a default value, or a type's value made without one.
inline bool marcadoNulo(const QVariant& v) { return v.data_ptr().is_null; }

// Whether the value lives outside the variant (shared), not in its storage.
inline bool compartilhado(const QVariant& v) { return v.data_ptr().is_shared; }

// QVariant::isNull() without the call: the null mark, no type, or a null pointer.
inline bool nulo(const QVariant& v)
{
    const Privado& d = v.data_ptr();
    if (d.is_null)
        return true;
    const TipoInterno t = d.typeInterface();
    if (!t)
        return true;
    return (t->flags & QMetaType::IsPointer) ? v.isNull() : false;
}

// The word of marks: type, null and shared at once (two values with the same
// word have the same type and the same marks).
inline quintptr marcas(const QVariant& v)
{
    quintptr m;
    std::memcpy(&m, reinterpret_cast<const char*>(&v.data_ptr()) + sizeof(Privado::data), sizeof m);
    return m;
}

// Whether the value owns nothing beyond its storage: no value at all, or a
// double or an integer held in place. Such a value is copied by its bytes and
// dropped without a call.
inline bool semDono(const QVariant& v)
{
    const Privado& d = v.data_ptr();
    const TipoInterno t = d.typeInterface();
    return !d.is_shared && (!t || t == tipoDe<double>() || t == tipoDe<qlonglong>() || t == tipoDe<int>());
}

// destino = origem by their bytes, when both own nothing (semDono); false,
// nothing done, otherwise.
inline bool copiaSemDono(QVariant& destino, const QVariant& origem)
{
    if (!semDono(destino) || !semDono(origem))
        return false;
    destino.data_ptr() = origem.data_ptr();
    return true;
}

// Whether a T can be built in a variant's own storage by constroiEmVazio.
template <typename T>
constexpr bool constroiNoLugar =
    Privado::CanUseInternalSpace<T> && (std::is_trivially_copyable_v<T> || std::is_same_v<T, QString>);

// Makes `vazio`, a variant that holds nothing and owns nothing (default or
// cleared), hold T(args...) in its own storage, as QVariant's constructor of
// a T would, without its call.
template <typename T, typename... Args>
inline void constroiEmVazio(QVariant& vazio, Args&&... args)
{
    static_assert(constroiNoLugar<T>);
    Privado& d = vazio.data_ptr();
    Q_ASSERT(!d.is_shared && !d.typeInterface());
    d = Privado(QMetaType::fromType<T>());
    new (&d.data.data) T(std::forward<Args>(args)...);
}

// Whether `v` holds nothing and owns nothing, so that constroiEmVazio may build in it.
inline bool vazio(const QVariant& v)
{
    const Privado& d = v.data_ptr();
    return !d.is_shared && d.is_null && !d.typeInterface();
}

// Replaces in place the T that `v` holds in its storage (not shared, not
// null, of type T); false, nothing done, otherwise.
template <typename T>
inline bool trocaNoLugar(QVariant& v, const T& x)
{
    Privado& d = v.data_ptr();
    if (d.is_shared || d.is_null || d.typeInterface() != tipoDe<T>())
        return false;
    d.set<T>(x);
    return true;
}

// --- QString: appending to a record that keeps its room ----------------------

// Appends n characters written by `escreve(char16_t* destino)` at the end of
// `linha` in its own room, when it has room for them and the null after them
// and shares its text with no other; false, nothing done, otherwise.
template <typename Escreve>
inline bool anexaNaSobra(QString& linha, qsizetype n, Escreve&& escreve)
{
    QString::DataPointer& d = linha.data_ptr();
    if (n <= 0 || d.needsDetach() || d.freeSpaceAtEnd() <= n)
        return false;
    char16_t* fim = d.data() + d.size;
    escreve(fim);
    d.size += n;
    fim[n] = u'\0';
    return true;
}

} // namespace kel::qtinterno
