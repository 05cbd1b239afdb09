// The layouts the library reads and writes inside QVariant and QString
// (src/platform/QtInterno.h) are the ones this Qt has: each reading agrees
// with Qt's own public answer, each value built in place equals the one Qt
// builds. A Qt whose layout differs fails here.
#include "platform/QtInterno.h"
#include <QDateTime>
#include <QRectF>
#include <QVariantList>
#include <gtest/gtest.h>

namespace qi = kel::qtinterno;

namespace {

// A type's interface, as the marks' word keeps it.
quintptr palavraDoTipo(const QVariant& v) { return quintptr(v.metaType().iface()); }

struct Caso {
    const char* nome;
    QVariant valor;
};

QList<Caso> casos()
{
    return {
        {"vazio", QVariant()},
        {"nulo de um tipo", QVariant(QMetaType::fromType<double>())},
        {"texto nulo", QVariant(QMetaType::fromType<QString>())},
        {"inteiro", QVariant(42)},
        {"inteiro longo", QVariant(qlonglong(-7))},
        {"número", QVariant(12.5)},
        {"lógico", QVariant(true)},
        {"texto", QVariant(QStringLiteral("ação"))},
        {"texto vazio", QVariant(QString())},
        {"data e hora", QVariant(QDateTime(QDate(2026, 12, 25), QTime(8, 30)))},
        {"fora do lugar", QVariant(QRectF(1, 2, 3, 4))},   // larger than the storage: shared
        {"lista", QVariant(QVariantList{1, QStringLiteral("x")})},
        {"ponteiro nulo", QVariant::fromValue(static_cast<QObject*>(nullptr))},
    };
}

} // namespace

// The word after the storage holds the shared mark in bit 0, the null mark in
// bit 1 and the type's interface above them: each reading agrees with Qt.
TEST(QtInterno, TheMarksWordIsTheTypeWithTheNullAndSharedBits)
{
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.nome);
        const QVariant& v = c.valor;
        EXPECT_EQ(qi::tipo(v), v.metaType().iface());
        EXPECT_EQ(qi::idDoTipo(v), v.metaType().isValid() ? v.typeId() : 0);
        EXPECT_EQ(qi::nulo(v), v.isNull());
        // the shared mark: the value stands outside the variant's storage
        const bool fora = static_cast<const char*>(v.constData()) < reinterpret_cast<const char*>(&v) ||
                          static_cast<const char*>(v.constData()) >= reinterpret_cast<const char*>(&v) + sizeof v;
        EXPECT_EQ(qi::compartilhado(v), v.metaType().isValid() && fora);
        const quintptr esperado = palavraDoTipo(v) | (qi::compartilhado(v) ? qi::kMarcaCompartilhado : 0) |
                                  (qi::marcadoNulo(v) ? qi::kMarcaNulo : 0);
        EXPECT_EQ(qi::marcas(v), esperado);
    }
    // The marks as Qt sets them: a default value is null without a type; a
    // type's value made without one is null with its type; a value is not.
    EXPECT_EQ(qi::marcas(QVariant()), qi::kMarcaNulo);
    EXPECT_EQ(qi::marcas(QVariant(QMetaType::fromType<double>())), palavraDoTipo(QVariant(1.0)) | qi::kMarcaNulo);
    EXPECT_EQ(qi::marcas(QVariant(1.0)), palavraDoTipo(QVariant(1.0)));
    EXPECT_TRUE(qi::compartilhado(QVariant(QRectF(1, 2, 3, 4))));
    EXPECT_FALSE(qi::compartilhado(QVariant(QStringLiteral("x"))));
}

// Two values have the same word exactly when they have the same type and marks.
TEST(QtInterno, TheSameWordIsTheSameTypeAndMarks)
{
    const QList<Caso> cs = casos();
    for (const Caso& a : cs)
        for (const Caso& b : cs) {
            const bool mesmos = a.valor.metaType() == b.valor.metaType() && a.valor.isNull() == b.valor.isNull() &&
                                qi::compartilhado(a.valor) == qi::compartilhado(b.valor);
            if (a.valor.metaType().flags() & QMetaType::IsPointer || b.valor.metaType().flags() & QMetaType::IsPointer)
                continue;   // (a null pointer is null for isNull, not by its mark)
            EXPECT_EQ(qi::marcas(a.valor) == qi::marcas(b.valor), mesmos) << a.nome << " / " << b.nome;
        }
}

// A value built in the storage of an empty variant is the one Qt builds:
// equal, with the same marks, and it copies and drops as Qt's does.
TEST(QtInterno, ValuesBuiltInPlaceAreQtsOwn)
{
    const QString texto = QStringLiteral("linha de retorno");
    QVariant t;
    ASSERT_TRUE(qi::vazio(t));
    qi::constroiEmVazio<QString>(t, texto);
    EXPECT_EQ(t, QVariant(texto));
    EXPECT_EQ(qi::marcas(t), qi::marcas(QVariant(texto)));
    EXPECT_EQ(t.toString(), texto);
    QVariant copia = t;   // a copy shares the text
    EXPECT_EQ(static_cast<const QString*>(copia.constData())->constData(), texto.constData());

    for (const double d : {0.0, -1.5, 1e300}) {
        QVariant n;
        qi::constroiEmVazio<double>(n, d);
        EXPECT_EQ(n, QVariant(d));
        EXPECT_EQ(qi::marcas(n), qi::marcas(QVariant(d)));
        EXPECT_TRUE(qi::trocaNoLugar(n, d * 2));
        EXPECT_EQ(n.toDouble(), d * 2);
    }
    QVariant i;
    qi::constroiEmVazio<qlonglong>(i, 123456789012LL);
    EXPECT_EQ(i, QVariant(qlonglong(123456789012LL)));

    // Replacing in place only a value of its own type, neither null nor shared.
    QVariant nulo(QMetaType::fromType<double>());
    EXPECT_FALSE(qi::trocaNoLugar(nulo, 1.0));
    QVariant outro(1);
    EXPECT_FALSE(qi::trocaNoLugar(outro, 1.0));
    EXPECT_FALSE(qi::vazio(outro));
    EXPECT_FALSE(qi::vazio(nulo));
}

// Values that own nothing are copied by their bytes; the others are refused.
TEST(QtInterno, OnlyValuesOwningNothingAreCopiedByTheirBytes)
{
    QVariant destino(7);
    EXPECT_TRUE(qi::copiaSemDono(destino, QVariant(2.25)));
    EXPECT_EQ(destino, QVariant(2.25));
    EXPECT_TRUE(qi::copiaSemDono(destino, QVariant()));
    EXPECT_FALSE(destino.isValid());
    EXPECT_TRUE(qi::copiaSemDono(destino, QVariant(qlonglong(5))));
    EXPECT_EQ(destino, QVariant(qlonglong(5)));
    EXPECT_FALSE(qi::copiaSemDono(destino, QVariant(QStringLiteral("x"))));
    EXPECT_FALSE(qi::copiaSemDono(destino, QVariant(QRectF(1, 2, 3, 4))));
    QVariant texto(QStringLiteral("x"));
    EXPECT_FALSE(qi::copiaSemDono(texto, QVariant(1)));
    EXPECT_EQ(texto, QVariant(QStringLiteral("x")));
}

// Appending in a text's own room writes the characters and the null after
// them; a text without room, or shared with another, is left to QString.
TEST(QtInterno, AppendingInTheRoomAtTheEnd)
{
    const auto escreve = [](const char16_t* de) {
        return [de](char16_t* fim) { std::copy_n(de, std::char_traits<char16_t>::length(de), fim); };
    };
    QString linha;
    linha.reserve(32);
    linha += QStringLiteral("abc");
    ASSERT_TRUE(qi::anexaNaSobra(linha, 2, escreve(u"de")));
    EXPECT_EQ(linha, QStringLiteral("abcde"));
    EXPECT_EQ(linha.size(), 5);
    EXPECT_EQ(linha.constData()[5], QChar(u'\0'));
    EXPECT_EQ(linha.utf16()[5], 0);

    const QString outra = linha;   // shared: no write in place
    EXPECT_FALSE(qi::anexaNaSobra(linha, 1, escreve(u"f")));
    EXPECT_EQ(outra, QStringLiteral("abcde"));
    EXPECT_EQ(linha, QStringLiteral("abcde"));

    QString cheia = QStringLiteral("xy");
    cheia.squeeze();
    EXPECT_FALSE(qi::anexaNaSobra(cheia, 40, escreve(u"z")));
    EXPECT_FALSE(qi::anexaNaSobra(linha, 0, escreve(u"")));
}
