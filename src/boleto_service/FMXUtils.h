#pragma once
#include <QString>

// Text helpers of the boleto web-service client: hexadecimal codes of
// characters, the undoing of "\u" escapes, double quotes of comma lists and
// accents.
class TFMXUtils {
public:
    TFMXUtils() = delete;

    // Every character as its code in upper-case hexadecimal, at least two
    // digits each ("é" -> "E9", "€" -> "20AC").
    static QString StringToHex(const QString& S);
    // Pairs of hexadecimal digits to characters (an odd last digit is
    // ignored); of what they make, the characters 2 to 101 are returned.
    // kel::text::ConvertError on a pair that is not hexadecimal.
    static QString HexToString(const QString& H);
    // Replaces every lower-case "\u" escape of four hexadecimal digits by the
    // character of its low byte (all occurrences of one escape at a time).
    // kel::text::ConvertError when the four characters are not hexadecimal.
    static QString ReplaceHexToString(const QString& H);
    // The list without its double quotes.
    static QString ReplaceCommaText(const QString& ALista);
    // Accented letters become their plain letters; any other character
    // outside US-ASCII becomes "?". The length stays the same.
    static QString RemoveAcento(const QString& AInputString);
};

// The JSON kind of a field of the service.
enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// A dataset column paired with a field of the service's JSON.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
    {
    }

    QString NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void setNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    QString NomeColunaAPI() const { return FNomeColunaAPI; }
    void setNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};
